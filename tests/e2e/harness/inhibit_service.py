"""A stand-in for the desktop's idle and suspend inhibition on the session bus: the inhibit
portal (org.freedesktop.portal.Desktop, interface org.freedesktop.portal.Inhibit, released by
closing the returned request) and the freedesktop screen saver (org.freedesktop.ScreenSaver,
Inhibit and UnInhibit with a cookie), either or both.

Run as a program (by Desktop.start_inhibit_service), it owns the names and writes each event
as a line of JSON to its log: an inhibition with what it was asked for, a release, and the
end of a caller's connection, which the real services take as the release of whatever that
caller held. harness/inhibitions.py reads the log for the test."""
import argparse
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SCREENSAVER_NAME = "org.freedesktop.ScreenSaver"
SCREENSAVER_PATH = "/org/freedesktop/ScreenSaver"

_INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.portal.Inhibit">
    <method name="Inhibit">
      <arg type="s" name="window" direction="in"/>
      <arg type="u" name="flags" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
  <interface name="org.freedesktop.ScreenSaver">
    <method name="Inhibit">
      <arg type="s" name="application_name" direction="in"/>
      <arg type="s" name="reason_for_inhibit" direction="in"/>
      <arg type="u" name="cookie" direction="out"/>
    </method>
    <method name="UnInhibit">
      <arg type="u" name="cookie" direction="in"/>
    </method>
  </interface>
</node>""")


class StandIn:
    def __init__(self, bus, log):
        self.bus, self.log = bus, log
        self.next_id = 1
        self.requests = {}  # a portal request's path -> its registration
        self.cookies = {}  # a screen saver cookie -> the caller that holds it
        self.watched = set()

    def record(self, **event):
        self.log.write(json.dumps(event) + "\n")
        self.log.flush()

    def interface(self, name):
        return _INTERFACES.lookup_interface(name)

    def watch(self, sender):
        """Notes the end of a caller's connection, once."""
        if sender in self.watched:
            return
        self.watched.add(sender)

        def changed(_bus, _sender, _path, _interface, _signal, parameters):
            name, _old, new = parameters.unpack()
            if name == sender and not new:
                self.record(event="vanished", sender=sender)
        self.bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus",
                                  "NameOwnerChanged", "/org/freedesktop/DBus", sender,
                                  Gio.DBusSignalFlags.NONE, changed)

    def portal_call(self, _bus, sender, _path, _interface, method, parameters, invocation):
        window, flags, options = parameters.unpack()
        token = options.get("handle_token") or f"t{self.next_id}"
        self.next_id += 1
        handle = f"{PORTAL_PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        self.watch(sender)

        def close(_bus, closer, path, _interface, _method, _parameters, close_invocation):
            self.bus.unregister_object(self.requests.pop(path))
            self.record(event="released", id=path, sender=closer)
            close_invocation.return_value(None)
        self.requests[handle] = self.bus.register_object(
            handle, self.interface("org.freedesktop.portal.Request"), close, None, None)
        self.record(event="inhibited", interface="portal", id=handle, sender=sender,
                    window=window, flags=flags, reason=options.get("reason"))
        invocation.return_value(GLib.Variant("(o)", (handle,)))

    def portal_property(self, *_args):
        return GLib.Variant("u", 3)

    def screensaver_call(self, _bus, sender, _path, _interface, method, parameters, invocation):
        self.watch(sender)
        if method == "Inhibit":
            application, reason = parameters.unpack()
            cookie = self.next_id
            self.next_id += 1
            self.cookies[cookie] = sender
            self.record(event="inhibited", interface="screensaver", id=str(cookie),
                        sender=sender, application=application, reason=reason)
            invocation.return_value(GLib.Variant("(u)", (cookie,)))
        else:
            (cookie,) = parameters.unpack()
            if self.cookies.get(cookie) != sender:
                invocation.return_dbus_error("org.freedesktop.DBus.Error.InvalidArgs",
                                             "no such inhibition of this caller")
                return
            del self.cookies[cookie]
            self.record(event="released", id=str(cookie), sender=sender)
            invocation.return_value(None)

    def serve(self, portal, screensaver):
        names = []
        if portal:
            self.bus.register_object(PORTAL_PATH, self.interface("org.freedesktop.portal.Inhibit"),
                                     self.portal_call, self.portal_property, None)
            names.append(PORTAL_NAME)
        if screensaver:
            self.bus.register_object(SCREENSAVER_PATH, self.interface(SCREENSAVER_NAME),
                                     self.screensaver_call, None, None)
            names.append(SCREENSAVER_NAME)
        for name in names:
            reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "RequestName",
                                       GLib.Variant("(su)", (name, 4)),  # DO_NOT_QUEUE
                                       GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None)
            if reply.unpack()[0] != 1:
                raise SystemExit(f"could not own {name}")
        self.record(event="ready", names=names)
        GLib.MainLoop().run()


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--log", required=True)
    arguments.add_argument("--portal", action="store_true")
    arguments.add_argument("--screensaver", action="store_true")
    options = arguments.parse_args()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    with open(options.log, "a") as log:
        StandIn(bus, log).serve(options.portal, options.screensaver)


if __name__ == "__main__":
    sys.exit(main())
