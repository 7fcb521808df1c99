"""A Wayland session in place of X: weston with its headless backend, no X server at all.

The rest of the desktop (session bus, folders, recording browser, stand-in service) is the
X11 desktop's. What the compositor shows is read from weston itself: its debug protocol's
scene graph names each toplevel with its title, process and place, and its screenshooter
captures the output (drawn in memory by the pixman renderer).

The headless backend has no seat of its own. weston's screen-share module, started with the
compositor, connects to seat_server.py and makes its seat one of weston's: the test points
and clicks there, and weston delivers that to its windows as from a real device.
SeatlessWaylandDesktop leaves it out, for a session with no pointer or keyboard at all.
"""
import dataclasses
import pathlib
import re
import shutil
import socket
import subprocess
import sys
import tempfile

from . import config, roads
from .case import DesktopTestCase
from .desktop import PROGRAM_TITLE, Desktop
from .waiting import wait_until
from .x11 import colour_box

SOCKET = "wayland-0"
_HERE = pathlib.Path(__file__).resolve().parent
# The left pointer button's evdev code, as a seat reports it.
BUTTON_LEFT = 272
# The accessible name of GTK's title bar button that closes the window.
CLOSE_BUTTON = "Close"
# Qt's Wayland plugin draws its own frame, which it gives no accessible: its close button is the
# rightmost of the title bar's three, this far from the surface's right and top edges (the
# middle of its cross, looked at in a screenshot of Qt 6.4's frame).
QT_CLOSE_BUTTON_FROM_RIGHT, QT_CLOSE_BUTTON_FROM_TOP = 17, 15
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
    with_seat = True

    def _start_display(self):
        self.weston_log = self.root / "weston.log"
        # --debug opens the debug protocol and the screenshooter to any client; --use-pixman
        # draws the output in memory so that there is something to capture; --idle-time=0
        # keeps the shell from locking the screen in a long run.
        argv = ["weston", "--backend=headless-backend.so", "--use-pixman",
                f"--width={config.SCREEN_WIDTH}", f"--height={config.SCREEN_HEIGHT}",
                f"--socket={SOCKET}", "--debug", "--idle-time=0"]
        seat_socket = self.root / "seat.sock"
        if self.with_seat:
            ini = self.root / "weston.ini"
            ini.write_text(
                "[core]\nmodules=screen-share.so\n\n[screen-share]\n"
                f"command={sys.executable} {_HERE / 'seat_server.py'} {seat_socket} "
                f"{config.SCREEN_WIDTH} {config.SCREEN_HEIGHT}\nstart-on-startup=true\n")
            argv.append(f"--config={ini}")
        else:
            argv.append("--no-config")
        self._weston = self._spawn(argv, "weston.log")
        self.env["WAYLAND_DISPLAY"] = SOCKET
        self.env["GDK_BACKEND"] = "wayland"
        ready = seat_socket if self.with_seat else self.runtime_dir / SOCKET
        wait_until(lambda: ready.exists() or self._weston.poll() is not None, 45,
                   "weston and its seat" if self.with_seat else "weston's socket")
        if self._weston.poll() is not None:
            raise RuntimeError(f"weston ended with status {self._weston.returncode}:\n"
                               + self.weston_log.read_text(errors="replace"))
        self.seat = Seat(seat_socket) if self.with_seat else None

    def _start_window_manager(self):
        pass  # weston's desktop shell manages the windows

    def close(self):
        if getattr(self, "seat", None) is not None:
            self.seat.close()
            self.seat = None
        super().close()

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

    def button_box(self, pid, name):
        """(x, y, width, height) of the button called name in a window of process pid,
        relative to the window's surface; None while it has none."""
        done = subprocess.run([sys.executable, str(_HERE / "button_box.py"), str(pid), name],
                              env=self.env, capture_output=True, text=True, timeout=60,
                              stdin=subprocess.DEVNULL)
        if done.returncode not in (0, 3):
            raise RuntimeError(f"finding {name!r} of process {pid} failed ({done.returncode}): "
                               f"{done.stderr.strip()}")
        box = tuple(int(v) for v in done.stdout.split()) if done.returncode == 0 else None
        return box if box and box[2] > 0 and box[3] > 0 else None


class Seat:
    """The test's pointer in weston (seat_server.py)."""

    def __init__(self, path):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(30)
        self._socket.connect(str(path))
        self._lines = self._socket.makefile("rw")

    def _command(self, line):
        self._lines.write(line + "\n")
        self._lines.flush()
        answer = self._lines.readline().strip()
        if answer != "ok":
            raise RuntimeError(f"the seat refused {line!r}: {answer or 'no answer'}")

    def click(self, x, y, button=BUTTON_LEFT):
        self._command(f"motion {x} {y}")
        self._command(f"button {button} 1")
        self._command(f"button {button} 0")

    def close(self):
        self._lines.close()
        self._socket.close()


class WaylandWindow:
    """A program's toplevel under weston, found by process and title."""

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

    def click(self, x, y):
        """Clicks at (x, y) of the window's surface with the seat's pointer."""
        t = self.toplevel()
        if t is None:
            raise AssertionError(f"the compositor no longer knows {self}")
        self.desktop.seat.click(t.left + x, t.top + y)

    def close(self, timeout=60):
        """Clicks the close button of the title bar that the toolkit draws (a Wayland compositor
        draws no frame around the window): the program gets the request a person's click gives
        it, and decides. GTK's button is found on the accessibility bus, Qt's by its place."""
        if config.ENGINE == "qt":
            t = wait_until(self.toplevel, timeout, f"the compositor to know {self}")
            self.click(t.right - t.left - QT_CLOSE_BUTTON_FROM_RIGHT, QT_CLOSE_BUTTON_FROM_TOP)
            return
        x, y, width, height = wait_until(
            lambda: self.desktop.button_box(self.pid, CLOSE_BUTTON), timeout,
            f"the close button of {self}")
        self.click(x + width // 2, y + height // 2)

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



class SeatlessWaylandDesktop(WaylandDesktop):
    """weston's headless backend as it is: no pointer and no keyboard."""

    with_seat = False
