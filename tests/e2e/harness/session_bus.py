"""A connection of the harness's own to a desktop's session bus."""
import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio  # noqa: E402


def connect(bus_address):
    """Connects to the bus at bus_address and says Hello, as a client of a message bus does."""
    return Gio.DBusConnection.new_for_address_sync(
        bus_address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
