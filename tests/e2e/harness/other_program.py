"""Another program on the desktop, the one a person is working in: a GTK window with a text
field, titled by its one argument. Run in the desktop's environment:

    python3 other_program.py TITLE
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main(title):
    window = Gtk.Window(title=title)
    window.set_default_size(480, 240)
    window.add(Gtk.Entry())
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main(sys.argv[1])
