"""Where a button of a running program is within its window, as the accessibility bus tells
it (what a screen reader reads): under Wayland no program learns where a window is on the
screen, but the compositor knows, and the two together say where to click.

Run as a program in the desktop's environment (the accessibility bus is found through the
session bus of the process that asks, so it cannot be the test process's):

    python3 button_box.py PID NAME

Prints "X Y WIDTH HEIGHT" relative to the window's surface and exits 0, or exits 3 when the
program shows no such button (yet).
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

NOT_FOUND = 3


def _find_button(accessible, name, depth=0):
    try:
        role = accessible.get_role()
        if role == Atspi.Role.PUSH_BUTTON and accessible.get_name() == name:
            return accessible
        # The web page's own tree is large and holds no window controls.
        if role == Atspi.Role.DOCUMENT_WEB or depth > 6:
            return None
        children = [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]
    except GLib.Error:  # the program went away or is changing its tree
        return None
    for child in children:
        found = child and _find_button(child, name, depth + 1)
        if found:
            return found
    return None


def main(pid, name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        try:
            if application is None or application.get_process_id() != pid:
                continue
        except GLib.Error:
            continue
        button = _find_button(application, name)
        if button is not None:
            box = button.get_extents(Atspi.CoordType.WINDOW)
            print(box.x, box.y, box.width, box.height)
            return 0
    return NOT_FOUND


if __name__ == "__main__":
    sys.exit(main(int(sys.argv[1]), sys.argv[2]))
