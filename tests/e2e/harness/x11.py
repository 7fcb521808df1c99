"""Looking at and acting on X11 windows the way a person's tools do: xdotool,
wmctrl, xwininfo, xprop and ImageMagick, all against the harness's own display."""
import dataclasses
import re
import subprocess

from .waiting import wait_until


class X11:
    """Runs the X tools with the desktop's environment."""

    def __init__(self, env):
        self.env = env

    def run(self, *argv, check=True, timeout=20):
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=timeout)
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} failed ({done.returncode}): {done.stderr.strip()}")
        return done

    def search(self, *criteria):
        """Window ids that xdotool search finds (none is not an error)."""
        done = self.run("xdotool", "search", *criteria, check=False)
        return [int(w) for w in done.stdout.split()]

    def root_property(self, name):
        done = self.run("xprop", "-root", name, check=False)
        return done.stdout.strip() if done.returncode == 0 and "not found" not in done.stdout else None

    def key(self, *keys):
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text, delay_ms=20):
        self.run("xdotool", "type", "--clearmodifiers", "--delay", str(delay_ms), "--", text)

    def screenshot(self, path, window=None):
        self.run("import", "-window", "root" if window is None else str(window), str(path))
        return path

    def pixel(self, x, y):
        """The colour of a screen pixel as (r, g, b), 8 bits each."""
        out = self.run("import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8",
                       "txt:-").stdout
        m = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1])
        return tuple(int(v) for v in m.groups())


def colour_box(width, height, data, rgb, tolerance=4, min_pixels=50):
    """In RGB pixels (3 bytes each, rows top down): the bounding box (left, top, right, bottom)
    of those within tolerance of rgb, or None when fewer than min_pixels have it."""
    # Per channel, a byte string of 1 where the channel is close enough; their product
    # marks the matching pixels. Byte-string operations keep this fast in pure Python.
    mask = None
    for channel, wanted in enumerate(rgb):
        table = bytes(1 if abs(v - wanted) <= tolerance else 0 for v in range(256))
        ok = int.from_bytes(data[channel::3].translate(table), "big")
        mask = ok if mask is None else mask & ok
    if mask.bit_count() < min_pixels:
        return None
    pixels = mask.to_bytes(width * height, "big")
    first, last = pixels.find(1), pixels.rfind(1)
    top, bottom = first // width, last // width
    left, right = width, -1
    for row in range(top, bottom + 1):
        line = pixels[row * width:(row + 1) * width]
        a = line.find(1)
        if a >= 0:
            left, right = min(left, a), max(right, line.rfind(1))
    return left, top, right, bottom


@dataclasses.dataclass
class Geometry:
    x: int        # of the client area, relative to the root window
    y: int
    width: int
    height: int
    map_state: str

    @property
    def centre(self):
        return (self.x + self.width / 2, self.y + self.height / 2)


class Window:
    def __init__(self, x11, wid):
        self.x11, self.id = x11, wid

    def __repr__(self):
        return f"Window(0x{self.id:x})"

    def _prop(self, name):
        done = self.x11.run("xprop", "-id", str(self.id), name, check=False)
        if done.returncode != 0 or "not found" in done.stdout or "no such atom" in done.stdout:
            return None
        return done.stdout.strip()

    def exists(self):
        return self.x11.run("xwininfo", "-id", str(self.id), check=False).returncode == 0

    def geometry(self):
        out = self.x11.run("xwininfo", "-id", str(self.id)).stdout

        def field(label):
            return re.search(rf"{label}:\s+(\S+)", out).group(1)
        return Geometry(int(field("Absolute upper-left X")), int(field("Absolute upper-left Y")),
                        int(field("Width")), int(field("Height")), field("Map State"))

    def title(self):
        value = self._prop("_NET_WM_NAME")
        m = value and re.search(r'= "(.*)"$', value)
        return m.group(1) if m else None

    def frame_extents(self):
        """(left, right, top, bottom) of the window manager's frame, or zeros without one."""
        value = self._prop("_NET_FRAME_EXTENTS")
        if not value:
            return (0, 0, 0, 0)
        return tuple(int(v) for v in value.split("=", 1)[1].split(","))

    def frame_geometry(self):
        g = self.geometry()
        left, right, top, bottom = self.frame_extents()
        return Geometry(g.x - left, g.y - top, g.width + left + right, g.height + top + bottom,
                        g.map_state)

    def state(self):
        """The _NET_WM_STATE atoms, e.g. {"_NET_WM_STATE_HIDDEN"}."""
        value = self._prop("_NET_WM_STATE")
        if not value or "=" not in value:
            return set()
        return {a.strip() for a in value.split("=", 1)[1].split(",") if a.strip()}

    def normal_hints(self):
        """WM_NORMAL_HINTS as {"minimum": (w, h), "maximum": (w, h), ...} (sizes only)."""
        value = self._prop("WM_NORMAL_HINTS") or ""
        hints = {}
        for m in re.finditer(r"program specified (\w+) size: (\d+) by (\d+)", value):
            hints[m.group(1)] = (int(m.group(2)), int(m.group(3)))
        return hints

    def text_property(self, name):
        """A string property of the window (e.g. _NET_STARTUP_ID), or None when unset."""
        value = self._prop(name)
        m = value and re.search(r'= "(.*)"$', value)
        return m.group(1) if m else None

    def pid(self):
        value = self._prop("_NET_WM_PID")
        return int(value.split("=")[1]) if value else None

    def is_viewable(self):
        return self.exists() and self.geometry().map_state == "IsViewable"

    def capture(self):
        """The client area's pixels as (width, height, RGB bytes, 3 per pixel, rows top down)."""
        g = self.geometry()
        done = subprocess.run(["import", "-window", str(self.id), "-depth", "8", "rgb:-"],
                              env=self.x11.env, capture_output=True, timeout=20, check=True)
        if len(done.stdout) != g.width * g.height * 3:
            raise RuntimeError(f"capture of {self} gave {len(done.stdout)} bytes for {g}")
        return g.width, g.height, done.stdout

    def find_colour(self, rgb, tolerance=4, min_pixels=50):
        """The bounding box (left, top, right, bottom) of the pixels within tolerance of rgb,
        or None when fewer than min_pixels have it."""
        return colour_box(*self.capture(), rgb, tolerance, min_pixels)

    def wait_colour(self, rgb, timeout=60, **kw):
        return wait_until(lambda: self.find_colour(rgb, **kw), timeout,
                          f"{self} to show the colour #{bytes(rgb).hex()}")

    # -- acting like a person -----------------------------------------------------------

    def activate(self):
        self.x11.run("xdotool", "windowactivate", "--sync", str(self.id))

    def minimize(self):
        self.x11.run("xdotool", "windowminimize", "--sync", str(self.id))

    def close(self):
        """Asks the window manager to close the window, as the title bar's close button does:
        the client receives WM_DELETE_WINDOW and decides."""
        self.x11.run("wmctrl", "-i", "-c", f"0x{self.id:x}")

    def resize(self, width, height):
        self.x11.run("xdotool", "windowsize", "--sync", str(self.id), str(width), str(height),
                     check=False)

    def click(self, x, y, button=1):
        """Clicks at (x, y) inside the client area."""
        self.x11.run("xdotool", "mousemove", "--window", str(self.id), str(x), str(y),
                     "click", str(button))

    def wait_gone(self, timeout=45):
        wait_until(lambda: not self.exists(), timeout, f"{self} to be destroyed")

    def wait_viewable(self, timeout=45):
        wait_until(self.is_viewable, timeout, f"{self} to be mapped and viewable")

    def wait_unmapped(self, timeout=45):
        wait_until(lambda: not self.is_viewable(), timeout, f"{self} to be unmapped")

    def wait_size(self, width, height, timeout=45):
        def ok():
            g = self.geometry()
            return (g.width, g.height) == (width, height)
        wait_until(ok, timeout, f"{self} to be {width}x{height}")
