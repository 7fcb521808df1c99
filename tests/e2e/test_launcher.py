"""The launcher page's three ways on, driven with the keyboard as a person would."""
import subprocess
import unittest

from harness import DesktopTestCase, config, roads, wait_until
from harness.engines import only_on

MEET = f"https://{config.MEET_HOST}"
JOIN, ACCOUNT, BROWSER = 1, 2, 3   # Tab stops after the code field

# (typed into the field, room path the web view goes to)
JOINS = [
    ("123456789", "/meeting/123-456-789"),
    ("  abc-defg-hij  ", "/meeting/abc-defg-hij"),
    (f"{MEET}/meeting/Abc_Defg/?join=1&x=2#top", "/meeting/Abc_Defg"),
    (f"{MEET}:443/meeting/1234567890", "/meeting/1234567890"),
]

# Typed texts that the join refuses with a message on the page.
REFUSED = [
    "ab",
    "   ",
    "abc defg",
    "-abc-defg",
    f"{MEET}/meeting/abc-defg-hij?host=evil",
    f"http://{config.MEET_HOST}/meeting/abc-defg-hij",
    f"{MEET}:8443/meeting/abc-defg-hij",
    f"https://{config.FOREIGN_HOST}/meeting/abc-defg-hij",
    f"{MEET}/dashboard",
]


def _navigations(entries):
    return [str(e) for e in entries if e.kind == "request" and e.path != "/favicon.ico"]


def _connections_to_service():
    """Established TCP connections to the stand-in's TLS port, from any process."""
    out = subprocess.run(["ss", "-Htn", "state", "established", "( dport = :443 )"],
                         capture_output=True, text=True, check=True).stdout
    return [line for line in out.splitlines() if line.strip()]


class LauncherTest(DesktopTestCase):
    def start(self):
        program = self.desktop.start_program()
        return program, program.wait_window()

    @only_on("webkit", "Qt WebEngine 6.4 acts on no connection hint (a page's preconnect "
                       "link, a header) and has no call to open a connection ahead")
    def test_the_launcher_warms_a_connection_to_the_service_before_any_join(self):
        program, window = self.start()
        roads.wait_launcher(window)
        wait_until(_connections_to_service, 30, "a connection to the service")
        self.assertEqual(_navigations(self.service.entries()), [])

    def test_join_goes_to_the_room(self):
        for typed, path in JOINS:
            with self.subTest(typed=typed):
                program, window = self.start()
                try:
                    mark = self.service.mark()
                    roads.join_from_launcher(window, typed)
                    request = self.service.wait_request(after=mark, path=path)
                    self.assertEqual((request.scheme, request.port, request.host, request.query),
                                     ("https", 443, config.MEET_HOST, "client=desktop&join=1"))
                    window.close()
                    self.assertEqual(program.wait_exit(), 0)
                finally:
                    # A case that failed must not leave its copy running for the next to join.
                    program.stop()

    def test_refused_joins_show_a_message_and_stay(self):
        _, window = self.start()
        roads.focus_launcher_field(window)
        mark = self.service.mark()
        for typed in REFUSED:
            with self.subTest(typed=typed):
                roads.replace_launcher_text(window, typed)
                # An edit clears the previous message.
                wait_until(lambda: not roads.launcher_failure_shown(window), 30,
                           "the message to clear after an edit")
                window.x11.key("Return")
                wait_until(lambda: roads.launcher_failure_shown(window), 30,
                           "a failure message on the launcher")
        self.screenshot("refused")
        roads.replace_launcher_text(window, "abc-defg-hij")
        window.x11.key("Return")
        last = self.service.wait_request(after=mark, path="/meeting/abc-defg-hij")
        self.assertEqual(_navigations(self.service.entries()[mark:last.seq - 1]), [])

    def test_account_opens_the_dashboard_whatever_the_field_holds(self):
        _, window = self.start()
        roads.press_launcher_button(window, "123456789", ACCOUNT)
        request = self.service.wait_request(path="/dashboard")
        self.assertEqual(request.query, "")
        self.assertEqual(self.service.requests(path=lambda p: p.startswith("/meeting/")), [])

    def test_browser_button_without_a_code_starts_the_sign_in_in_the_window(self):
        _, window = self.start()
        roads.press_launcher_button(window, "", BROWSER)
        self.service.wait_request(path="/desktop/connect", query="")
        self.assertEqual(self.desktop.browser_urls(), [])

    def test_browser_button_with_a_code_opens_the_room_in_the_default_browser(self):
        _, window = self.start()
        roads.press_launcher_button(window, "123456789", BROWSER)
        self.desktop.wait_browser_url(f"{MEET}/meeting/123-456-789?join=1")
        # What the program tells its web engine at start stays out of the programs it starts.
        environment = self.desktop.browser_environment()
        for switch in ("WEBKIT_DISABLE_COMPOSITING_MODE", "GDK_GL"):
            self.assertNotIn(switch, environment)
        # The window stays on the launcher: a join from it is the service's first request.
        roads.focus_launcher_field(window)
        roads.replace_launcher_text(window, "abc-defg-hij")
        window.x11.key("Return")
        first = self.service.wait_request(path="/meeting/abc-defg-hij")
        self.assertEqual(_navigations(self.service.entries()[:first.seq - 1]), [])
        self.assertEqual(self.desktop.browser_urls(), [f"{MEET}/meeting/123-456-789?join=1"])


if __name__ == "__main__":
    unittest.main()
