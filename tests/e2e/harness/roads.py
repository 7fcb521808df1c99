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


def wait_launcher(window, timeout=30):
    """Waits until the launcher page is drawn; returns the submit button's bounding box."""
    return window.wait_colour(LAUNCHER_BUTTON_BLUE, timeout=timeout)


def join_from_launcher(window, text):
    """Types a code or link into the launcher's field and presses Enter."""
    wait_launcher(window)
    window.activate()
    # A click on the photo panel (the left 44 %) gives the web view the keyboard focus
    # without focusing a control; the code field is then the first stop of Tab.
    geometry = window.geometry()
    window.click(geometry.width // 10, geometry.height // 2)
    window.x11.key("Tab")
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


def open_service_page(window, service, path, code="road-in"):
    """Joins a room from the launcher whose page moves straight on to path (a service
    path, with a query if wanted); returns the load report of the page at path."""
    room, _ = room_address(code)
    service.page_scripts[room] = f"location.replace({path!r});"
    mark = service.mark()
    join_from_launcher(window, code)
    want = urllib.parse.urlsplit(path).path
    return service.wait_report(after=mark, event="load",
                               href=lambda href: urllib.parse.urlsplit(href).path == want)
