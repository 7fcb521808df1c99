"""The notice bar that the program puts above its web view, seen as a screen reader sees it:
through the accessibility tree (AT-SPI), with its text, its buttons and their places."""
import dataclasses
import json
import pathlib
import subprocess

from .waiting import wait_until

_DUMP = pathlib.Path(__file__).with_name("a11y_dump.py")

# GTK's warning info bar in the default theme, #f1e6d9.
WARNING_BACKGROUND = (0xf1, 0xe6, 0xd9)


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

    @property
    def texts(self):
        return [label.name for label in self.labels]

    def widgets(self):
        return self.labels + self.buttons


def tree(desktop, pid):
    done = desktop.run("/usr/bin/python3", str(_DUMP), str(pid))
    if done.returncode != 0:
        raise RuntimeError(f"reading the accessibility tree failed: {done.stderr.strip()}")
    return json.loads(done.stdout)


def notice(desktop, pid):
    """The notice on show in the program's window, or None."""
    nodes = tree(desktop, pid)
    for i, bar in enumerate(nodes):
        if bar["role"] != "info bar" or not bar["showing"]:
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
        return Notice(labels, buttons)
    return None


def wait_notice(desktop, pid, timeout=45):
    return wait_until(lambda: notice(desktop, pid), timeout, "the notice bar to show")


def wait_no_notice(desktop, pid, timeout=45):
    wait_until(lambda: notice(desktop, pid) is None, timeout, "the notice bar to go")


def tab_to_button(desktop, window, pid, name, limit=12):
    """Presses Tab until the notice's button with that name has the keyboard focus."""
    for _ in range(limit):
        shown = notice(desktop, pid)
        if shown and any(b.name == name and b.focused for b in shown.buttons):
            return
        window.x11.key("Tab")
    raise AssertionError(f"Tab did not reach the notice's button {name!r} in {limit} presses")
