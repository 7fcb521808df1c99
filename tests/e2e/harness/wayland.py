"""A Wayland session in place of X: weston with its headless backend, no X server at all.

The rest of the desktop (session bus, folders, recording browser, stand-in service) is the
X11 desktop's. What the compositor shows is read from weston itself: its debug protocol's
scene graph names each toplevel with its title and process, and its screenshooter captures
the output (drawn in memory by the pixman renderer).

The headless backend has no seat: no pointer or keyboard reaches any window, so nothing
here types or clicks. A close is asked for through the window's own title bar button,
pressed over the accessibility bus (press_button.py).
"""
import dataclasses
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from . import config, roads
from .case import DesktopTestCase
from .desktop import PROGRAM_TITLE, Desktop
from .waiting import wait_until
from .x11 import colour_box

SOCKET = "wayland-0"
_PRESS_BUTTON = pathlib.Path(__file__).with_name("press_button.py")
# One view of the scene graph: "View 0 (role xdg_toplevel, PID 20644, surface ID 17,
# top-level window 'VEQ Meet' of veq-meet, 0x...)" followed by "position: (7, 32) -> (999, 741)".
_TOPLEVEL = re.compile(r"View \d+ \(role xdg_toplevel, PID (\d+), surface ID (\d+), "
                       r"top-level window '(.*)' of (.*), 0x[0-9a-f]+\):\n"
                       r"\s+position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")


@dataclasses.dataclass(frozen=True)
class Toplevel:
    """A toplevel as the compositor knows it; the box includes the client's shadow."""
    pid: int
    surface: int
    title: str
    app_id: str
    left: int
    top: int
    right: int
    bottom: int


class WaylandDesktop(Desktop):
    session_type = "wayland"

    def _start_display(self):
        self.weston_log = self.root / "weston.log"
        # --debug opens the debug protocol and the screenshooter to any client; --use-pixman
        # draws the output in memory so that there is something to capture; --idle-time=0
        # keeps the shell from locking the screen in a long run.
        self._weston = self._spawn(
            ["weston", "--backend=headless-backend.so", "--use-pixman",
             f"--width={config.SCREEN_WIDTH}", f"--height={config.SCREEN_HEIGHT}",
             f"--socket={SOCKET}", "--debug", "--no-config", "--idle-time=0"], "weston.log")
        self.env["WAYLAND_DISPLAY"] = SOCKET
        self.env["GDK_BACKEND"] = "wayland"
        socket = self.runtime_dir / SOCKET
        wait_until(lambda: socket.exists() or self._weston.poll() is not None, 45,
                   "weston's socket")
        if self._weston.poll() is not None:
            raise RuntimeError(f"weston ended with status {self._weston.returncode}:\n"
                               + self.weston_log.read_text(errors="replace"))

    def _start_window_manager(self):
        pass  # weston's desktop shell manages the windows

    def session_logs(self):
        logs = [("compositor (weston)", self.weston_log.read_text(errors="replace")[-6000:])]
        try:
            logs.append(("compositor's scene graph", self.scene_graph()))
        except Exception as e:  # the compositor may be what failed
            logs.append(("compositor's scene graph", f"unavailable: {e}"))
        return logs

    # -- what the compositor shows --------------------------------------------------------

    def scene_graph(self):
        done = self.run("weston-debug", "scene-graph")
        if done.returncode != 0:
            raise RuntimeError(f"weston-debug failed ({done.returncode}): {done.stderr.strip()}")
        return done.stdout

    def toplevels(self, title=None, pid=None):
        found = [Toplevel(int(m[1]), int(m[2]), m[3], m[4], *(int(v) for v in m.groups()[4:]))
                 for m in _TOPLEVEL.finditer(self.scene_graph())]
        return [t for t in found
                if (title is None or t.title == title) and (pid is None or t.pid == pid)]

    def window_of(self, title=PROGRAM_TITLE, timeout=60, pid=None):
        """The window of the toplevel with that title (of that process, if given), once the
        compositor knows it."""
        found = wait_until(lambda: self.toplevels(title, pid), timeout,
                           f"the compositor to know a toplevel titled {title!r}"
                           + (f" of process {pid}" if pid else ""))
        return WaylandWindow(self, found[0].pid, title)

    def wait_window(self, program, title=PROGRAM_TITLE, timeout=60):
        """The program's toplevel with that title; fails at once if the program ends first."""
        def find():
            if not program.running():
                raise AssertionError(f"the program ended with status {program.proc.returncode} "
                                     f"before showing a window; stderr:\n{program.stderr()}")
            return self.toplevels(title, program.pid)
        wait_until(find, timeout, f"the compositor to know a toplevel titled {title!r}")
        return WaylandWindow(self, program.pid, title)

    def screenshot(self, path):
        """Captures the whole output to path (PNG), through weston's screenshooter."""
        path = pathlib.Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryDirectory(dir=self.root) as folder:
            # It writes wayland-screenshot-<time>.png into its working folder.
            done = subprocess.run(["weston-screenshooter"], env=self.env, cwd=folder,
                                  capture_output=True, text=True, timeout=30,
                                  stdin=subprocess.DEVNULL)
            shots = list(pathlib.Path(folder).glob("*.png"))
            if done.returncode != 0 or len(shots) != 1:
                raise RuntimeError(f"weston-screenshooter failed ({done.returncode}): "
                                   f"{done.stderr.strip()}")
            shutil.move(shots[0], path)
        return path

    def press_button(self, pid, name):
        """Presses the button called name in the windows of process pid; False when it has
        none (yet)."""
        done = subprocess.run([sys.executable, str(_PRESS_BUTTON), str(pid), name],
                              env=self.env, capture_output=True, text=True, timeout=60,
                              stdin=subprocess.DEVNULL)
        if done.returncode not in (0, 3):
            raise RuntimeError(f"pressing {name!r} of process {pid} failed ({done.returncode}): "
                               f"{done.stderr.strip()}")
        return done.returncode == 0


class WaylandWindow:
    """A program's toplevel under weston, found by process and title."""

    # GTK's title bar button that closes the window (its accessible name).
    CLOSE_BUTTON = "Close"

    def __init__(self, desktop, pid, title=PROGRAM_TITLE):
        self.desktop, self.pid, self.title = desktop, pid, title

    def __repr__(self):
        return f"WaylandWindow(pid {self.pid}, {self.title!r})"

    def toplevel(self):
        found = self.desktop.toplevels(self.title, self.pid)
        return found[0] if found else None

    def exists(self):
        return self.toplevel() is not None

    def capture(self):
        """The toplevel's pixels as (width, height, RGB bytes), cut from a screenshot."""
        t = self.toplevel()
        if t is None:
            raise AssertionError(f"the compositor no longer knows {self}")
        left, top = max(t.left, 0), max(t.top, 0)
        right = min(t.right, config.SCREEN_WIDTH)
        bottom = min(t.bottom, config.SCREEN_HEIGHT)
        width, height = right - left, bottom - top
        with tempfile.TemporaryDirectory(dir=self.desktop.root) as folder:
            shot = self.desktop.screenshot(pathlib.Path(folder) / "shot.png")
            done = subprocess.run(["convert", str(shot), "-crop", f"{width}x{height}+{left}+{top}",
                                   "+repage", "-depth", "8", "rgb:-"],
                                  capture_output=True, timeout=30, check=True)
        if len(done.stdout) != width * height * 3:
            raise RuntimeError(f"capture of {self} gave {len(done.stdout)} bytes for "
                               f"{width}x{height}")
        return width, height, done.stdout

    def find_colour(self, rgb, tolerance=4, min_pixels=50):
        return colour_box(*self.capture(), rgb, tolerance, min_pixels)

    def wait_colour(self, rgb, timeout=60, **kw):
        return wait_until(lambda: self.find_colour(rgb, **kw), timeout,
                          f"{self} to show the colour #{bytes(rgb).hex()}")

    def close(self, timeout=60):
        """Presses the title bar's close button: the program gets the same close request as
        from a pointer click there, and decides."""
        wait_until(lambda: self.desktop.press_button(self.pid, self.CLOSE_BUTTON), timeout,
                   f"the close button of {self} to be pressed")

    def wait_gone(self, timeout=45):
        wait_until(lambda: not self.exists(), timeout, f"the compositor to forget {self}")


class WaylandTestCase(DesktopTestCase):
    """A scenario in a Wayland session (no X server)."""

    desktop_class = WaylandDesktop

    def start_on_launcher(self, env=None):
        program = self.desktop.start_program(env=env)
        window = self.desktop.wait_window(program)
        roads.wait_launcher(window)
        return program, window

