"""The program's windows as a screen reader sees them: the accessibility tree over AT-SPI,
with the web view's documents (whose nodes the engine's web process gives) and the popup
menus."""
import json
import pathlib

from .waiting import wait_until

_DUMP = pathlib.Path(__file__).with_name("a11y_dump.py")

# The launcher's code field, as its label names it.
LAUNCHER_FIELD = "Uchrashuv kodi yoki havolasi"

# A one-line text field's role: WebKitGTK says "entry"; Qt, through which Chromium's nodes reach
# the bus, says "text" for every editable text.
FIELD_ROLES = ("entry", "text")

# A popup menu's role: GTK's menus are "menu"; Qt's context menus are "popup menu".
MENU_ROLES = ("menu", "popup menu")


def tree(desktop, pid):
    """Every node under the program's application node, in order, as a11y_dump.py gives it."""
    done = desktop.run("/usr/bin/python3", str(_DUMP), str(pid))
    if done.returncode != 0:
        raise RuntimeError(f"reading the accessibility tree failed: {done.stderr.strip()}")
    return json.loads(done.stdout)


def find(desktop, pid, role, name):
    """The first showing node with that role (or one of those roles) and name, or None."""
    roles = (role,) if isinstance(role, str) else tuple(role)
    return next((node for node in tree(desktop, pid) if node["role"] in roles
                 and node["name"] == name and node["showing"]), None)


def launcher_ready(desktop, pid):
    """Whether the window's web view has the launcher's document, its code field showing: the
    page is there to type into, not a picture of it left by a web process that is gone."""
    return find(desktop, pid, FIELD_ROLES, LAUNCHER_FIELD) is not None


def wait_launcher_ready(desktop, pid, timeout=60):
    wait_until(lambda: launcher_ready(desktop, pid), timeout, "the launcher's live document")


def menu_items(desktop, pid):
    """(name, enabled) of the items of the popup menu on show, in order; None without one."""
    nodes = tree(desktop, pid)
    for i, menu in enumerate(nodes):
        if menu["role"] not in MENU_ROLES or not menu["showing"]:
            continue
        items = []
        for inner in nodes[i + 1:]:
            if inner["depth"] <= menu["depth"]:
                break
            if inner["role"] in ("menu item", "check menu item", "radio menu item") \
                    and inner["showing"]:
                items.append((inner["name"], inner["enabled"]))
        return items
    return None
