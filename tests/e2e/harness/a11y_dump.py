"""Prints, as JSON, the accessibility tree of one process's windows as a screen reader sees
it over AT-SPI: role, name, states and screen extents of each node.

Run as its own process in the desktop's session (python3 a11y_dump.py PID [--showing]):
AT-SPI binds to one session bus per process, and each test has its own. With --showing, nodes
that are not on show are left out with all they hold (a compositor's tree keeps every hidden
part of its interface).
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

MAX_DEPTH = 12  # the notice sits a few levels down; page content deeper is not wanted


def described_by(accessible):
    """The texts of what describes the node (its described-by relation's targets)."""
    texts = []
    for relation in accessible.get_relation_set() or []:
        if relation.get_relation_type() != Atspi.RelationType.DESCRIBED_BY:
            continue
        for i in range(relation.get_n_targets()):
            target = relation.get_target(i)
            text = target.get_text_iface() if target is not None else None
            texts.append(text.get_text(0, -1) if text is not None else target.get_name())
    return texts


def node(accessible, depth, out, showing_only):
    try:
        states = accessible.get_state_set()
        showing = states.contains(Atspi.StateType.SHOWING)
        if showing_only and depth > 0 and not showing:
            return
        # Only components have a place on the screen (the application node has none).
        extents = None
        if accessible.get_component_iface() is not None:
            extents = accessible.get_extents(Atspi.CoordType.SCREEN)
        entry = {
            "depth": depth,
            "role": accessible.get_role_name(),
            "name": accessible.get_name(),
            "description": accessible.get_description(),
            "invalid": states.contains(Atspi.StateType.INVALID_ENTRY),
            "described_by": described_by(accessible),
            "showing": showing,
            "focused": states.contains(Atspi.StateType.FOCUSED),
            "enabled": states.contains(Atspi.StateType.ENABLED),
            "extents": [extents.x, extents.y, extents.width, extents.height] if extents else None,
        }
        count = accessible.get_child_count() if depth < MAX_DEPTH else 0
    except GLib.Error:  # the node went away while it was read (a menu closing)
        return
    out.append(entry)
    for i in range(count):
        try:
            child = accessible.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is not None:
            node(child, depth + 1, out, showing_only)


def main():
    pid = int(sys.argv[1])
    showing_only = "--showing" in sys.argv[2:]
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            node(app, 0, out, showing_only)
    json.dump(out, sys.stdout)


main()
