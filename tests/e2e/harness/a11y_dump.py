"""Prints, as JSON, the accessibility tree of one process's windows as a screen reader sees
it over AT-SPI: role, name, states and screen extents of each node.

Run as its own process in the desktop's session (python3 a11y_dump.py PID): AT-SPI binds
to one session bus per process, and each test has its own.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

MAX_DEPTH = 12  # the notice sits a few levels down; page content deeper is not wanted


def node(accessible, depth, out):
    states = accessible.get_state_set()
    # Only components have a place on the screen (the application node has none).
    extents = None
    if accessible.get_component_iface() is not None:
        extents = accessible.get_extents(Atspi.CoordType.SCREEN)
    out.append({
        "depth": depth,
        "role": accessible.get_role_name(),
        "name": accessible.get_name(),
        "showing": states.contains(Atspi.StateType.SHOWING),
        "focused": states.contains(Atspi.StateType.FOCUSED),
        "enabled": states.contains(Atspi.StateType.ENABLED),
        "extents": [extents.x, extents.y, extents.width, extents.height] if extents else None,
    })
    if depth < MAX_DEPTH:
        for i in range(accessible.get_child_count()):
            # A document whose web process has ended is left as a name on the bus that no
            # longer answers: it and what was below it are gone.
            try:
                child = accessible.get_child_at_index(i)
                if child is not None:
                    node(child, depth + 1, out)
            except GLib.Error:
                continue


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            node(app, 0, out)
    json.dump(out, sys.stdout)


main()
