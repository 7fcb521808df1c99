"""The ways a person gets the program somewhere, one small function per road.

Each returns once the person's part is done; what the program does in reply is for
the test to wait on (a request to the service, a window change, the default browser).
"""
import urllib.parse

from . import config

# The launcher page's submit button, #1456dd: seeing it means the page is laid out.
LAUNCHER_BUTTON_BLUE = (0x14, 0x56, 0xdd)


def room_address(code):
    """Where the program sends a join for an already normalised code (path, query)."""
    return f"/meeting/{code}", "client=desktop&join=1"


def wait_launcher(window, timeout=60):
    """Waits until the launcher page is drawn; returns the submit button's bounding box."""
    return window.wait_colour(LAUNCHER_BUTTON_BLUE, timeout=timeout)


def join_from_launcher(window, text):
    """Types a code or link into the launcher's field and presses Enter."""
    focus_launcher_field(window)
    window.x11.type(text)
    window.x11.key("Return")


def service_url(path, scheme="https", port=None, host=None):
    host = host or config.MEET_HOST
    return f"{scheme}://{host}{f':{port}' if port else ''}{path}"


def open_link(desktop, link):
    """Opens a link as another program on the desktop does (gio open), which finds the
    handler of its scheme and hands it over on the session bus."""
    done = desktop.open_uri(link)
    if done.returncode != 0:
        raise AssertionError(f"gio open {link} failed ({done.returncode}): {done.stderr.strip()}")


def open_link_by_entry(desktop, link):
    """Opens a link as xdg-open does on a desktop it does not know (i3 here, or sway, LXQt):
    it runs the desktop entry's Exec line itself, whether the entry is D-Bus activatable or
    not, and waits for that command to end."""
    done = desktop.run("xdg-open", link, env={"XDG_CURRENT_DESKTOP": "i3"})
    if done.returncode != 0:
        raise AssertionError(f"xdg-open {link} failed ({done.returncode}): "
                             f"{done.stdout.strip()} {done.stderr.strip()}")


def open_service_page(window, service, path, code="road-in"):
    """Joins a room from the launcher whose page moves straight on to path (a service
    path, with a query if wanted); returns the load report of the page at path."""
    room, _ = room_address(code)
    service.page_scripts[room] = f"location.replace({path!r});"
    mark = service.mark()
    join_from_launcher(window, code)
    # Compared unescaped: Chromium (Qt WebEngine) writes escaped letters of a path as the
    # letters themselves, WebKitGTK keeps them as the page gave them.
    want = urllib.parse.unquote(urllib.parse.urlsplit(path).path)
    return service.wait_report(
        after=mark, event="load",
        href=lambda href: urllib.parse.unquote(urllib.parse.urlsplit(href).path) == want)

# The launcher's status line colour, #a62823: a failure text is on show.
LAUNCHER_STATUS_RED = (0xa6, 0x28, 0x23)


def focus_launcher_field(window):
    """Puts the keyboard focus into the launcher's code field."""
    wait_launcher(window)
    window.activate()
    # A click on the photo panel (the left 44 %) gives the web view the keyboard focus
    # without focusing a control; the code field is then the first stop of Tab.
    geometry = window.geometry()
    window.click(geometry.width // 10, geometry.height // 2)
    window.x11.key("Tab")


def replace_launcher_text(window, text):
    """With the focus in the code field: selects all of it and types text instead."""
    window.x11.key("ctrl+a")
    window.x11.key("BackSpace")
    if text:
        window.x11.type(text)


def press_launcher_button(window, text, tabs):
    """Types text into the code field, then presses the button `tabs` Tab stops after it
    (1: join, 2: account, 3: the browser button) with the space bar."""
    focus_launcher_field(window)
    replace_launcher_text(window, text)
    for _ in range(tabs):
        window.x11.key("Tab")
    window.x11.key("space")


def launcher_failure_shown(window):
    return window.find_colour(LAUNCHER_STATUS_RED, tolerance=10, min_pixels=15) is not None


def go_back(window):
    """Alt+Left, as in a browser: back in the window's history."""
    window.activate()
    window.x11.key("alt+Left")
