"""A status-bar host for the session: gtk-sni-tray-standalone provides the
StatusNotifierWatcher and draws the bar; TrayHost does what a host does when the
person clicks (SNI Activate, dbusmenu events), over the desktop's session bus."""
import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from . import session_bus  # noqa: E402
from .waiting import wait_until  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


class TrayHost:
    def __init__(self, bus_address):
        self.bus = session_bus.connect(bus_address)

    def close(self):
        if not self.bus.is_closed():  # a test may have ended the bus under it
            self.bus.close_sync(None)

    def _call(self, dest, path, interface, method, args=None, reply=None):
        result = self.bus.call_sync(dest, path, interface, method, args,
                                    GLib.VariantType(reply) if reply else None,
                                    Gio.DBusCallFlags.NONE, 10000, None)
        return result.unpack() if result is not None else None

    def _get(self, dest, path, interface, name):
        return self._call(dest, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (interface, name)), "(v)")[0]

    def watcher_ready(self):
        return self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (WATCHER,)), "(b)")[0]

    def items(self):
        """Registered items as (bus name, object path)."""
        found = []
        for entry in self._get(WATCHER, "/StatusNotifierWatcher", WATCHER,
                               "RegisteredStatusNotifierItems"):
            name, slash, path = entry.partition("/")
            found.append((name, "/" + path if slash else "/StatusNotifierItem"))
        return found

    def wait_item(self, timeout=45):
        return TrayItem(self, wait_until(lambda: (self.items() or [None])[0], timeout,
                                         "a status-bar item to register"))


class TrayItem:
    def __init__(self, host, address):
        self.host, (self.name, self.path) = host, address

    def property(self, name):
        return self.host._get(self.name, self.path, ITEM, name)

    def properties(self):
        """Every property at once, as a host reads an item that has just registered."""
        return self.host._call(self.name, self.path, "org.freedesktop.DBus.Properties", "GetAll",
                               GLib.Variant("(s)", (ITEM,)), "(a{sv})")[0]

    def left_click(self):
        """What a host does for a left click on the icon."""
        self.host._call(self.name, self.path, ITEM, "Activate", GLib.Variant("(ii)", (0, 0)))

    def _menu_path(self):
        return self.property("Menu")

    def menu(self):
        """The menu's top-level entries as dicts of their properties, plus "id"."""
        _, layout = self.host._call(self.name, self._menu_path(), MENU, "GetLayout",
                                    GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        entries = []
        for child in layout[2]:
            child_id, props, _ = child
            entries.append(dict(props, id=child_id))
        return entries

    def choose(self, label):
        """Opens the menu and clicks the entry with that label."""
        path = self._menu_path()
        self.host._call(self.name, path, MENU, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)")
        entry = next(e for e in self.menu() if e.get("label") == label)
        self.host._call(self.name, path, MENU, "Event",
                        GLib.Variant("(isvu)", (entry["id"], "clicked", GLib.Variant("s", ""), 0)))
