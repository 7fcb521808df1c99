"""A GNOME session: GNOME Shell as the Wayland compositor (headless, one virtual monitor, no
X server), with the AppIndicator extension as the status-bar host, as on a Debian GNOME desktop.

The rest of the desktop (session bus, folders, recording browser, stand-in service) is the
X11 desktop's, with these additions:

- Settings: a private dconf database (under the private XDG_CONFIG_HOME) that enables the
  extension and turns off what would move under the pointer or the clock (hot corner,
  animations, the screen blanking).
- A stand-in system bus for the shell alone: it asks logind, accounts and others there, and
  gives up quietly when nobody answers. Nothing on it can be activated.
- The program installed (desktop entry, D-Bus service, icons) before the shell starts, as a
  package leaves it: the shell finds a window's entry by its app id.

What the shell shows is read from the shell itself: org.gnome.Shell.Introspect lists the
windows with their app id, title and focus; org.gnome.Shell.Screenshot captures the screen;
the shell's accessibility tree (AT-SPI) names and places the top bar's buttons, the
extension's menu and the Alt+Tab switcher. The shell answers the first two only to the
desktop's portal and screenshot tools, named by their bus names; on this private bus the
harness holds those names, in their place.

A person's input comes through Mutter's remote desktop interface: a virtual keyboard and
pointer that the shell takes as real devices (its top bar shows a screen-sharing button while
the harness holds them). The pointer moves only relatively there; it is first pushed into the
top left corner, and then moved from where the harness knows it to be.
"""
import dataclasses
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import textwrap

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from . import config, roads, session_bus  # noqa: E402
from .case import DesktopTestCase  # noqa: E402
from .desktop import PROGRAM_TITLE, Desktop  # noqa: E402
from .waiting import TimeoutExpired, wait_until  # noqa: E402
from .x11 import colour_box  # noqa: E402

SOCKET = "wayland-0"
EXTENSION = "ubuntu-appindicators@ubuntu.com"
DESKTOP_ENTRY_ID = "uz.veq.MeetDesktop.desktop"
_A11Y_DUMP = pathlib.Path(__file__).with_name("a11y_dump.py")
_OTHER_PROGRAM = pathlib.Path(__file__).with_name("other_program.py")

# The names whose owners the shell lets read its windows and take screenshots.
_PORTAL_NAME = "org.freedesktop.impl.portal.desktop.gnome"
_SCREENSHOT_TOOL_NAME = "org.gnome.Screenshot"

_SETTINGS = f"""\
[org/gnome/shell]
enabled-extensions=['{EXTENSION}']
disable-user-extensions=false

[org/gnome/desktop/interface]
enable-hot-corners=false
enable-animations=false

[org/gnome/desktop/session]
idle-delay=uint32 0
"""

# Keysyms and evdev buttons, as the remote desktop interface takes them.
KEY_ESCAPE, KEY_TAB, KEY_ALT, KEY_F4 = 0xff1b, 0xff09, 0xffe9, 0xffc1
BUTTON_LEFT = 272


@dataclasses.dataclass(frozen=True)
class ShellWindow:
    """A window as org.gnome.Shell.Introspect gives it."""
    id: int
    title: str
    app_id: str      # the desktop entry's id when the shell matched one, else "window:N"
    wm_class: str
    has_focus: bool
    hidden: bool


@dataclasses.dataclass(frozen=True)
class Node:
    """A node of the shell's accessibility tree; box is (x, y, width, height) on the screen."""
    index: int
    depth: int
    role: str
    name: str
    box: tuple

    @property
    def centre(self):
        x, y, width, height = self.box
        return x + width // 2, y + height // 2


class ShellTree:
    """The shell's accessibility tree as it was read, in document order, without what was
    not on show."""

    def __init__(self, nodes):
        self.nodes = [Node(i, n["depth"], n["role"], n["name"], tuple(n["extents"] or (0, 0, 0, 0)))
                      for i, n in enumerate(nodes)]

    def find(self, role=None, name=None, where=None):
        return [n for n in self.nodes if (role is None or n.role == role)
                and (name is None or n.name == name) and (where is None or where(n))]

    def inside(self, node):
        """Every node that node holds."""
        found = []
        for n in self.nodes[node.index + 1:]:
            if n.depth <= node.depth:
                break
            found.append(n)
        return found

    def holder(self, node, role):
        """The closest node of that role that holds node."""
        depth = node.depth
        for n in reversed(self.nodes[:node.index]):
            if n.depth < depth:
                if n.role == role:
                    return n
                depth = n.depth
        return None

    def icon_box(self, node):
        """The box of the icon that node holds: the smallest square part of it."""
        squares = [n.box for n in self.inside(node) if n.box[2] == n.box[3] and n.box[2] >= 8]
        return min(squares, key=lambda box: box[2]) if squares else None


class GnomeDesktop(Desktop):
    session_type = "wayland"

    def _start_display(self):
        # The shell is started once the session bus runs (it needs it); the variables are
        # set now so that the bus passes them on to what it activates.
        self.env["WAYLAND_DISPLAY"] = SOCKET
        self.env["GDK_BACKEND"] = "wayland"
        self.env["XDG_CURRENT_DESKTOP"] = "GNOME"

    def _start_window_manager(self):
        self.install_program_integration()
        done = subprocess.run(["dconf", "load", "/"], input=_SETTINGS, env=self.env, text=True,
                              capture_output=True, timeout=30)
        if done.returncode != 0:
            raise RuntimeError(f"dconf load failed: {done.stderr.strip()}")
        shell_env = dict(self.env, DBUS_SYSTEM_BUS_ADDRESS=self._start_system_bus())
        self.shell_log = self.root / "gnome-shell.log"
        with open(self.shell_log, "wb") as out:
            self._shell = subprocess.Popen(
                ["gnome-shell", "--headless", "--wayland", "--no-x11", "--wayland-display", SOCKET,
                 "--virtual-monitor", f"{config.SCREEN_WIDTH}x{config.SCREEN_HEIGHT}"],
                env=shell_env, stdin=subprocess.DEVNULL, stdout=out, stderr=out)
        self._procs.append(self._shell)
        self.shell = ShellConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])
        wait_until(lambda: self._shell.poll() is not None or self.shell.ready(), 90,
                   "GNOME Shell and its AppIndicator extension to start")
        if self._shell.poll() is not None:
            raise RuntimeError(f"gnome-shell ended with status {self._shell.returncode}:\n"
                               + self.shell_log.read_text(errors="replace")[-6000:])
        self.input = RemoteInput(self.shell)
        # The shell opens on the overview once it has started, as after a log-in; a person
        # leaves it with Escape.
        wait_until(self.shell.overview_active, 60, "the shell to show its overview")
        wait_until(self._left_overview, 60, "the shell to leave its overview")

    def _left_overview(self):
        self.input.key(KEY_ESCAPE)
        return wait_until_or_none(lambda: not self.shell.overview_active(), 2)

    def _start_system_bus(self):
        config_file = self.root / "system-bus.conf"
        config_file.write_text(textwrap.dedent(f"""\
            <busconfig>
              <type>system</type>
              <listen>unix:path={self.root}/system-bus</listen>
              <auth>EXTERNAL</auth>
              <policy context="default">
                <allow send_destination="*" eavesdrop="true"/>
                <allow eavesdrop="true"/>
                <allow own="*"/>
              </policy>
            </busconfig>
            """))
        bus = self._spawn(["dbus-daemon", f"--config-file={config_file}", "--nofork",
                           "--nopidfile", "--print-address=1"], "system-bus.log",
                          stdout=subprocess.PIPE)
        line = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        if not line:
            raise RuntimeError("the stand-in system bus did not start: "
                               + (self.root / "system-bus.log").read_text())
        return line

    def install_program_integration(self):
        """The desktop entry and D-Bus service file, and the icons the entry names."""
        super().install_program_integration()
        icons = config.SHARE / "icons" / "hicolor"
        if not icons.is_dir():
            raise AssertionError(f"the build has no {icons}")
        shutil.copytree(icons, self.data_home / "icons" / "hicolor", dirs_exist_ok=True)

    def close(self):
        if getattr(self, "input", None) is not None:
            self.input.close()
            self.input = None
        if getattr(self, "shell", None) is not None:
            self.shell.close()
            self.shell = None
        super().close()

    def session_logs(self):
        logs = [("compositor (gnome-shell)", self.shell_log.read_text(errors="replace")[-6000:])]
        try:
            logs.append(("the shell's windows", "\n".join(map(str, self.windows()))))
        except Exception as e:  # the shell may be what failed
            logs.append(("the shell's windows", f"unavailable: {e}"))
        return logs

    # -- what the shell shows ------------------------------------------------------------

    def windows(self):
        return self.shell.windows()

    def wait_window(self, title=PROGRAM_TITLE, timeout=60, program=None):
        """The shell's window with that title, once it has one; fails at once if program ends
        first."""
        def find():
            if program is not None and not program.running():
                raise AssertionError(f"the program ended with status {program.proc.returncode} "
                                     f"before showing a window; stderr:\n{program.stderr()}")
            return next((w for w in self.windows() if w.title == title), None)
        return wait_until(find, timeout, f"the shell to have a window titled {title!r}")

    def wait_focus(self, title, timeout=45):
        """The window with that title, once it has the keyboard focus."""
        return wait_until(lambda: next((w for w in self.windows()
                                        if w.title == title and w.has_focus), None),
                          timeout, f"the window titled {title!r} to have the focus")

    def focused(self):
        return next((w for w in self.windows() if w.has_focus), None)

    def wait_no_window(self, title=PROGRAM_TITLE, timeout=45):
        wait_until(lambda: all(w.title != title for w in self.windows()), timeout,
                   f"the shell to have no window titled {title!r}")

    def screenshot(self, path):
        path = pathlib.Path(path).resolve()
        path.parent.mkdir(parents=True, exist_ok=True)
        self.shell.screenshot(path)
        return path

    def capture(self):
        """The screen as (width, height, RGB bytes)."""
        with tempfile.TemporaryDirectory(dir=self.root) as folder:
            shot = self.screenshot(pathlib.Path(folder) / "screen.png")
            done = subprocess.run(["convert", str(shot), "-depth", "8", "rgb:-"],
                                  capture_output=True, timeout=30, check=True)
        return config.SCREEN_WIDTH, config.SCREEN_HEIGHT, done.stdout

    def shell_pid(self):
        return self._shell.pid

    def tree(self):
        """What of the shell is on show, as its accessibility tree gives it."""
        done = self.run("/usr/bin/python3", "-W", "ignore", str(_A11Y_DUMP),
                        str(self.shell_pid()), "--showing", timeout=60)
        if done.returncode != 0:
            raise RuntimeError(f"reading the shell's accessibility tree failed: "
                               f"{done.stderr.strip()}")
        return ShellTree(json.loads(done.stdout))

    def wait_tree(self, probe, what, timeout=45):
        """Reads the tree until probe(tree) gives something; returns (tree, that)."""
        def read():
            tree = self.tree()
            found = probe(tree)
            return (tree, found) if found else None
        return wait_until(read, timeout, what)

    # -- the top bar -----------------------------------------------------------------------

    @staticmethod
    def top_bar_buttons(tree, name, right_half):
        """The top bar's buttons (menus) called name, in its left or right half."""
        def in_top_bar(node):
            x, y, width, height = node.box
            return y == 0 and 0 < height <= 64 and (x >= config.SCREEN_WIDTH // 2) == right_half
        return tree.find(role="menu", name=name, where=in_top_bar)

    def wait_indicator(self, name=PROGRAM_TITLE, timeout=45):
        """The extension's button for a status-bar item, in the right half of the top bar."""
        return self.wait_tree(lambda t: (self.top_bar_buttons(t, name, True) or [None])[0],
                              f"a status-bar icon called {name!r} in the top bar", timeout)

    def wait_menu_entries(self, timeout=45):
        """The open menu's entries as (tree, [label nodes, top to bottom])."""
        def entries(tree):
            labels = []
            for item in tree.find(role="menu item"):
                named = [n for n in tree.inside(item) if n.role == "label" and n.name]
                labels.extend(named[:1])
            return sorted(labels, key=lambda n: n.box[1])
        return self.wait_tree(entries, "a menu to open", timeout)

    def start_other_program(self, title):
        """Another program the person works in: a plain GTK window with a text field."""
        return self._spawn([sys.executable, str(_OTHER_PROGRAM), title], f"{title}.log")


def wait_until_or_none(probe, timeout):
    try:
        return wait_until(probe, timeout, "")
    except TimeoutExpired:
        return None


class ShellConnection:
    """The harness's own connection to the session bus, holding the names the shell answers."""

    def __init__(self, bus_address):
        self.bus = session_bus.connect(bus_address)
        for name in (_PORTAL_NAME, _SCREENSHOT_TOOL_NAME):
            self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "RequestName", GLib.Variant("(su)", (name, 4)), "(u)")  # 4: do not queue

    def close(self):
        if not self.bus.is_closed():
            self.bus.close_sync(None)

    def call(self, dest, path, interface, method, args=None, reply=None, timeout_ms=20000):
        result = self.bus.call_sync(dest, path, interface, method, args,
                                    GLib.VariantType(reply) if reply else None,
                                    Gio.DBusCallFlags.NONE, timeout_ms, None)
        return result.unpack() if result is not None else None

    def _has_owner(self, name):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")[0]

    def owner_pid(self, name):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")[0]

    def ready(self):
        """The shell's interfaces are up and the extension hosts the status bar."""
        if not all(self._has_owner(name) for name in
                   ("org.gnome.Shell", "org.gnome.Mutter.RemoteDesktop",
                    "org.kde.StatusNotifierWatcher")):
            return False
        # The shell learns the owners of the names it trusts a moment after they change.
        return self._windows_if_allowed() is not None

    def _windows_if_allowed(self):
        try:
            return self.call("org.gnome.Shell.Introspect", "/org/gnome/Shell/Introspect",
                             "org.gnome.Shell.Introspect", "GetWindows", None, "(a{ta{sv}})")[0]
        except GLib.Error as e:
            if "AccessDenied" in e.message:
                return None
            raise

    def windows(self):
        found = self._windows_if_allowed()
        if found is None:
            raise RuntimeError("the shell does not let the harness read its windows")
        return [ShellWindow(wid, p.get("title", ""), p.get("app-id", ""), p.get("wm-class", ""),
                            p.get("has-focus", False), p.get("is-hidden", False))
                for wid, p in sorted(found.items())]

    def overview_active(self):
        return self.call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties",
                         "Get", GLib.Variant("(ss)", ("org.gnome.Shell", "OverviewActive")),
                         "(v)")[0]

    def screenshot(self, path):
        ok, used = self.call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                             "org.gnome.Shell.Screenshot", "Screenshot",
                             GLib.Variant("(bbs)", (False, False, str(path))), "(bs)")
        if not ok or not os.path.exists(used):
            raise RuntimeError(f"the shell took no screenshot to {path}")


class RemoteInput:
    """A virtual keyboard and pointer, through Mutter's remote desktop interface."""

    _SERVICE = "org.gnome.Mutter.RemoteDesktop"
    _SESSION = "org.gnome.Mutter.RemoteDesktop.Session"

    def __init__(self, shell):
        self.shell = shell
        self.path = shell.call(self._SERVICE, "/org/gnome/Mutter/RemoteDesktop", self._SERVICE,
                               "CreateSession", None, "(o)")[0]
        self._session("Start")
        # Relative moves are the only ones without a screen cast; the screen's edge stops the
        # pointer, so a long move up and left puts it at (0, 0).
        self._session("NotifyPointerMotionRelative", GLib.Variant("(dd)", (-1e5, -1e5)))
        self.position = (0, 0)

    def _session(self, method, args=None):
        self.shell.call(self._SERVICE, self.path, self._SESSION, method, args)

    def close(self):
        try:
            self._session("Stop")
        except GLib.Error:
            pass  # the shell went first

    def press(self, keysym):
        self._session("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, True)))

    def release(self, keysym):
        self._session("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, False)))

    def key(self, keysym, modifier=None):
        if modifier is not None:
            self.press(modifier)
        self.press(keysym)
        self.release(keysym)
        if modifier is not None:
            self.release(modifier)

    def move(self, x, y):
        dx, dy = x - self.position[0], y - self.position[1]
        self._session("NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(dx), float(dy))))
        self.position = (x, y)

    def click(self, x, y, button=BUTTON_LEFT, count=1):
        self.move(x, y)
        for _ in range(count):
            self._session("NotifyPointerButton", GLib.Variant("(ib)", (button, True)))
            self._session("NotifyPointerButton", GLib.Variant("(ib)", (button, False)))


class GnomeTestCase(DesktopTestCase):
    """A scenario in a GNOME session (GNOME Shell on Wayland, no X server)."""

    desktop_class = GnomeDesktop

    def start_on_launcher(self, env=None):
        """Starts the program and waits for its window and its launcher; returns the program
        and the window as the shell knows it."""
        program = self.desktop.start_program(env=env)
        window = self.desktop.wait_window(program=program)
        wait_launcher(self.desktop)
        return program, window


def wait_colour(desktop, rgb, what, timeout=60):
    """Waits until the colour is drawn somewhere on the screen; returns its bounding box."""
    return wait_until(lambda: colour_box(*desktop.capture(), rgb), timeout, what)


def wait_launcher(desktop, timeout=60):
    """Waits until the launcher's submit button is drawn."""
    return wait_colour(desktop, roads.LAUNCHER_BUTTON_BLUE, "the launcher to be drawn", timeout)


def icon_difference(shot, box, icon_name):
    """How far the pixels in box of the screenshot shot are from the installed icon of that
    name drawn at the box's size over the colour just left of the box: the mean difference
    of brightness per pixel, 0 to 255 (the shell draws some icons in grey)."""
    x, y, width, height = box
    icons = config.SHARE / "icons" / "hicolor"
    sizes = sorted(int(d.name.split("x")[0]) for d in icons.iterdir() if d.name[0].isdigit())
    size = next((s for s in sizes if s >= width), sizes[-1])
    icon = icons / f"{size}x{size}" / "apps" / f"{icon_name}.png"

    def grey(*args):
        done = subprocess.run(["convert", *args, "-colorspace", "gray", "-depth", "8", "gray:-"],
                              capture_output=True, timeout=30, check=True)
        return done.stdout

    background = subprocess.run(
        ["convert", str(shot), "-crop", f"1x1+{max(x - 2, 0)}+{y + height // 2}", "+repage",
         "-format", "%[pixel:p{0,0}]", "info:"], capture_output=True, text=True, timeout=30,
        check=True).stdout.strip()
    drawn = grey(str(shot), "-crop", f"{width}x{height}+{x}+{y}", "+repage")
    ours = grey(str(icon), "-resize", f"{width}x{height}!", "-background", background, "-flatten")
    if len(drawn) != len(ours) or not drawn:
        raise RuntimeError(f"icon comparison of {len(drawn)} and {len(ours)} pixels")
    return sum(abs(a - b) for a, b in zip(drawn, ours)) / len(drawn)
