"""The status bar as a person sees it: where the icons are on screen, clicks on them with the
pointer, and the menu the bar pops up. (harness/tray.py does the same over D-Bus instead.)

The bar is gtk-sni-tray-standalone's dock window (Desktop with tray_host=True); its place
comes from the strut it reserves, the icon's place from its pixels."""
import re
import subprocess
import threading

from . import config
from .waiting import wait_until
from .x11 import Window

# A pixel belongs to an icon when some channel differs this much from the bar's background.
_ICON_CONTRAST = 40
# A pixel of a menu's text: darker than this in every channel (the menu itself is light).
_TEXT_DARKNESS = 120


class Panel:
    def __init__(self, desktop):
        self.desktop, self.x11 = desktop, desktop.x11

    # -- the bar and its icons -------------------------------------------------------

    def bar_window(self):
        """The bar's dock window: the host's window that reserves a strut."""
        for wid in self.x11.search("--class", "^gtk-sni-tray-standalone$"):
            done = self.x11.run("xprop", "-id", str(wid), "_NET_WM_STRUT_PARTIAL", check=False)
            if done.returncode == 0 and "=" in done.stdout:
                return Window(self.x11, wid)
        return None

    def bar_area(self):
        """(x, y, width, height) of the strip at the bottom of the screen that the bar holds."""
        bar = wait_until(self.bar_window, 45, "the status bar's dock window")
        value = self.x11.run("xprop", "-id", str(bar.id), "_NET_WM_STRUT_PARTIAL").stdout
        bottom = int(value.split("=", 1)[1].split(",")[3])
        if bottom <= 0:
            raise AssertionError(f"the status bar reserves no room at the bottom: {value.strip()}")
        return 0, config.SCREEN_HEIGHT - bottom, config.SCREEN_WIDTH, bottom

    def _grab(self, x, y, width, height):
        done = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                               "-depth", "8", "rgb:-"], env=self.x11.env, capture_output=True,
                              timeout=20, check=True)
        return done.stdout

    def _icons_box(self):
        x, y, width, height = self.bar_area()
        data = self._grab(x, y, width, height)
        background = data[0:3]  # the bar's first pixel: icons sit at its end
        left = top = 1 << 30
        right = bottom = -1
        for i in range(0, len(data), 3):
            if max(abs(a - b) for a, b in zip(data[i:i + 3], background)) > _ICON_CONTRAST:
                px, py = (i // 3) % width, (i // 3) // width
                left, right = min(left, px), max(right, px)
                top, bottom = min(top, py), max(bottom, py)
        if right < 0:
            return None
        return x + left, y + top, x + right, y + bottom

    def wait_icon(self, timeout=45):
        """The screen box (left, top, right, bottom) of what is drawn in the bar, once
        something is: with one item registered, that is its icon."""
        return wait_until(self._icons_box, timeout, "an icon to be drawn in the status bar")

    def icon_centre(self):
        left, top, right, bottom = self.wait_icon()
        return (left + right) // 2, (top + bottom) // 2

    def click_icon(self, button=1):
        x, y = self.icon_centre()
        self.x11.run("xdotool", "mousemove", str(x), str(y), "click", str(button))

    def press_icon(self, button=1):
        """Presses a button over the icon and keeps it down."""
        x, y = self.icon_centre()
        self.x11.run("xdotool", "mousemove", str(x), str(y), "mousedown", str(button))

    def release(self, button=1):
        self.x11.run("xdotool", "mouseup", str(button))

    def screenshot_bar(self, path):
        x, y, width, height = self.bar_area()
        self.x11.run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", str(path))
        return path

    # -- the menu it pops up ------------------------------------------------------------

    def menus(self):
        """Viewable pop-up menu windows on the screen."""
        found = []
        out = self.x11.run("xwininfo", "-root", "-children").stdout
        for wid in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M):
            window = Window(self.x11, int(wid, 16))
            kind = self.x11.run("xprop", "-id", wid, "_NET_WM_WINDOW_TYPE", check=False).stdout
            if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in kind or "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU" in kind:
                if window.is_viewable():
                    found.append(window)
        return found

    def wait_menu(self, timeout=45):
        return wait_until(lambda: (self.menus() or [None])[0], timeout, "a pop-up menu to open")

    def wait_no_menu(self, timeout=45):
        wait_until(lambda: not self.menus(), timeout, "the pop-up menu to close")

    def menu_lines(self, menu):
        """The menu's lines of text, top to bottom, as boxes (left, top, right, bottom) in
        the menu window: rows holding dark pixels, grouped where they touch."""
        width, height, data = menu.capture()
        dark = bytes(1 if v < _TEXT_DARKNESS else 0 for v in range(256))
        mask = bytes(a & b & c for a, b, c in zip(data[0::3].translate(dark),
                                                   data[1::3].translate(dark),
                                                   data[2::3].translate(dark)))
        lines, current = [], None
        for row in range(height):
            line = mask[row * width:(row + 1) * width]
            left = line.find(1)
            if left < 0:
                if current:
                    lines.append(tuple(current))
                    current = None
                continue
            right = line.rfind(1)
            if current is None:
                current = [left, row, right, row]
            else:
                current = [min(current[0], left), current[1], max(current[2], right), row]
        if current:
            lines.append(tuple(current))
        return lines

    def click_in(self, window, x, y):
        """A left click at (x, y) of a window, in screen coordinates derived from its place."""
        g = window.geometry()
        self.x11.run("xdotool", "mousemove", str(g.x + x), str(g.y + y), "click", "1")


class ItemCalls:
    """The method calls that status-bar items receive on the session bus, as dbus-monitor
    sees them: what the host made of a click. Use as a context manager."""

    ITEM = "org.kde.StatusNotifierItem"

    def __init__(self, desktop):
        self.desktop = desktop
        self.members = []
        self._ready = False
        self._condition = threading.Condition()

    def __enter__(self):
        self.proc = subprocess.Popen(
            ["dbus-monitor", "--session", f"type='method_call',interface='{self.ITEM}'"],
            env=self.desktop.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        # A monitor gives up its own name once it listens: from then on nothing is missed.
        wait_until(lambda: self._ready, 30, "dbus-monitor to listen", condition=self._condition)
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        self._reader.join(10)

    def _read(self):
        for line in self.proc.stdout:
            with self._condition:
                if "member=NameLost" in line:
                    self._ready = True
                m = re.search(r"^method call .* member=(\w+)", line)
                if m and f"interface={self.ITEM};" in line:
                    self.members.append(m.group(1))
                self._condition.notify_all()

    def wait_call(self, member, timeout=45):
        wait_until(lambda: member in self.members, timeout,
                   f"the status-bar item to be called with {member} (calls: {self.members})",
                   condition=self._condition)
