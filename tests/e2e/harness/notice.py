"""The notice bar that the program puts above its web view, seen as a screen reader sees it:
through the accessibility tree (AT-SPI), with its text, its buttons and their places."""
import dataclasses

from . import config
from .accessible import tree
from .waiting import wait_until

# The bar's warning colour: GTK's warning info bar in the default theme, #f1e6d9, or the Qt
# backend's own bar, #fcf3cf (Qt draws no GTK theme).
WARNING_BACKGROUND = {"webkit": (0xf1, 0xe6, 0xd9), "qt": (0xfc, 0xf3, 0xcf)}[config.ENGINE]


@dataclasses.dataclass
class Widget:
    role: str
    name: str
    focused: bool
    extents: tuple  # x, y, width, height on the screen


@dataclasses.dataclass
class Notice:
    labels: list    # Widget per label, in order
    buttons: list   # Widget per button, in order
    name: str = ""  # the bar's own, as a screen reader announces it
    description: str = ""

    @property
    def texts(self):
        return [label.name for label in self.labels]

    def widgets(self):
        return self.labels + self.buttons


def notice(desktop, pid):
    """The notice on show in the program's window, or None."""
    nodes = tree(desktop, pid)
    for i, bar in enumerate(nodes):
        # The bar is an alert to screen readers (GTK's own role for it is "info bar").
        if bar["role"] != "alert" or not bar["showing"]:
            continue
        labels, buttons = [], []
        for inner in nodes[i + 1:]:
            if inner["depth"] <= bar["depth"]:
                break
            if not inner["showing"]:
                continue
            widget = Widget(inner["role"], inner["name"], inner["focused"],
                            tuple(inner["extents"] or (0, 0, 0, 0)))
            if inner["role"] == "label":
                labels.append(widget)
            elif inner["role"] == "push button":
                buttons.append(widget)
        return Notice(labels, buttons, bar["name"], bar["description"])
    return None


def wait_notice(desktop, pid, timeout=45):
    return wait_until(lambda: notice(desktop, pid), timeout, "the notice bar to show")


def wait_no_notice(desktop, pid, timeout=45):
    wait_until(lambda: notice(desktop, pid) is None, timeout, "the notice bar to go")


def inside(window, shown):
    """The notice, when every widget of it ends inside the window's width; else None."""
    g = window.geometry()
    if shown and all(w.extents[0] + w.extents[2] <= g.x + g.width for w in shown.widgets()):
        return shown
    return None


def wait_laid_out(desktop, window, pid, timeout=30):
    """The notice once it is laid out at the window's present width (text wrapped)."""
    return wait_until(lambda: inside(window, notice(desktop, pid)), timeout,
                      "the notice laid out at the window's width")


def assert_fits(test, window, shown):
    """Every widget of the notice has a size and lies inside the window, and the bar's colour
    runs across the top of the window."""
    g = window.geometry()
    for widget in shown.widgets():
        x, y, width, height = widget.extents
        with test.subTest(widget=widget.name, window=(g.width, g.height)):
            test.assertGreater(width * height, 0)
            test.assertTrue(g.x <= x and x + width <= g.x + g.width
                            and g.y <= y and y + height <= g.y + g.height,
                            f"{widget} outside {g}")
    left, top, right, _ = window.find_colour(WARNING_BACKGROUND, tolerance=3,
                                             min_pixels=g.width * 10)
    test.assertEqual((left, top, right), (0, 0, g.width - 1))


def tab_to_button(desktop, window, pid, name, limit=12):
    """Presses Tab until the notice's button with that name has the keyboard focus."""
    for _ in range(limit):
        shown = notice(desktop, pid)
        if shown and any(b.name == name and b.focused for b in shown.buttons):
            return
        window.x11.key("Tab")
    raise AssertionError(f"Tab did not reach the notice's button {name!r} in {limit} presses")
