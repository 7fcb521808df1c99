"""Listens on the accessibility bus as a screen reader does and writes, one JSON line each, the
events of one process's accessibles that a screen reader speaks from: focus moves, announcements,
notifications and alerts that appear, and names and descriptions that change.

Run as its own process in the desktop's session (python3 a11y_events.py PID); it prints "ready"
once its listeners are registered, and runs until it is ended. The engine's web processes are
the program's too: an event counts when its source's application is the program or one of the
program's children.
"""
import json
import os
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

EVENTS = [
    "object:announcement",
    "object:state-changed:focused",
    "object:state-changed:showing",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
]


def children_of(pid):
    """The program and the processes it started, and theirs (its web processes run under the
    engine's sandbox), by /proc."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
    found = {pid}
    while True:
        more = {child for child, parent in parents.items() if parent in found} - found
        if not more:
            return found
        found |= more


def describe(accessible):
    try:
        states = accessible.get_state_set()
        return {
            "role": accessible.get_role_name(),
            "name": accessible.get_name(),
            "description": accessible.get_description(),
            "states": sorted(Atspi.StateType(s).value_nick for s in states.get_states()),
            "pid": accessible.get_process_id(),
        }
    except GLib.Error:
        return None


def main():
    pid = int(sys.argv[1])
    programs = children_of(pid)

    def on_event(event):
        source = describe(event.source)
        if source is None:
            return
        if source["pid"] not in programs:
            # A web process started since: look again once.
            programs.update(children_of(pid))
            if source["pid"] not in programs:
                return
        data = event.any_data
        line = {"type": event.type, "detail1": event.detail1, "source": source,
                "text": data if isinstance(data, str) else None}
        print(json.dumps(line), flush=True)

    listener = Atspi.EventListener.new(on_event)
    for name in EVENTS:
        listener.register(name)
    print("ready", flush=True)
    Atspi.event_main()


main()
