"""veqmeet: links handed over by the desktop (gio open, D-Bus activation, and xdg-open running
the desktop entry's Exec line where it does not know the desktop)."""
import secrets
import unittest

from harness import DesktopTestCase, config, roads, traces, wait_exit_of

CONNECT_NEXT = "next=%2Fmeeting%2Fabc-defg-hij%3Fjoin%3D1"

# (link, path, query) the web view goes to when the link arrives while it shows the launcher
NAVIGATING = [
    ("veqmeet://meeting/abc-defg-hij", "/meeting/abc-defg-hij", "client=desktop&join=1"),
    ("veqmeet://meeting/123456789", "/meeting/123-456-789", "client=desktop&join=1"),
    ("veqmeet://meeting//abc-defg-hij?x=1#y", "/meeting/abc-defg-hij", "client=desktop&join=1"),
    (f"veqmeet://meeting/https://{config.MEET_HOST}/meeting/Abc-Defg", "/meeting/Abc-Defg",
     "client=desktop&join=1"),
    ("veqmeet://signin/abc-defg-hij", "/desktop/connect", CONNECT_NEXT),
    ("veqmeet://signin", "/desktop/connect", ""),
    ("veqmeet://signin/no%20code", "/desktop/connect", ""),
]

# Links that change nothing while the launcher is shown.
DROPPED = [
    "veqmeet://meeting/abc-defg-hij/",
    "veqmeet://meeting/",
    "veqmeet://Meeting/abc-defg-hij",
    "veqmeet://meeting:8080/abc-defg-hij",
    "veqmeet://user@meeting/abc-defg-hij",
    "veqmeet:meeting/abc-defg-hij",
    "veqmeet://nowhere/abc-defg-hij",
    "veqmeet://auth/callback?code=1",
    f"veqmeet://meeting/https://{config.FOREIGN_HOST}/meeting/abc-defg-hij",
]


def _navigations(entries):
    return [e for e in entries if e.kind == "request" and e.path != "/favicon.ico"]


class DeepLinkTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.desktop.install_program_integration()

    def test_a_link_starts_the_program_and_opens_the_room(self):
        roads.open_link(self.desktop, "veqmeet://meeting/abc-defg-hij")
        request = self.service.wait_request(path="/meeting/abc-defg-hij")
        self.assertEqual(request.query, "client=desktop&join=1")
        window = self.desktop.window_of()
        self.assertEqual(self.desktop.active_window(), window.id)
        pid = window.pid()
        # On a service page a close ends the program.
        window.close()
        self.assertEqual(wait_exit_of(pid), 0)

    def test_a_link_through_the_entrys_exec_line_starts_the_program_and_opens_the_room(self):
        roads.open_link_by_entry(self.desktop, "veqmeet://meeting/abc-defg-hij")
        request = self.service.wait_request(path="/meeting/abc-defg-hij")
        self.assertEqual(request.query, "client=desktop&join=1")
        window = self.desktop.window_of()
        self.assertEqual(self.desktop.active_window(), window.id)
        self.assertEqual(self.desktop.program_bus_owner(), window.pid())

    def test_a_link_through_the_entrys_exec_line_reaches_the_running_copy(self):
        program, window = self.start_on_launcher()
        window.minimize()
        roads.open_link_by_entry(self.desktop, "veqmeet://signin/abc-defg-hij")
        request = self.service.wait_request(path="/desktop/connect")
        self.assertEqual(request.query, CONNECT_NEXT)
        window.wait_viewable()
        self.assertEqual(self.desktop.active_window(), window.id)
        self.assertEqual(self.desktop.program_bus_owner(), program.pid)

    def test_a_link_after_the_command_of_a_first_start_opens_nothing(self):
        program = self.desktop.start_program(["veqmeet://meeting/abc-defg-hij"])
        window = program.wait_window()
        roads.wait_launcher(window)
        # Still on the launcher: a join from it is the next thing the service sees.
        mark = self.service.mark()
        roads.join_from_launcher(window, "123456789")
        self.service.wait_request(after=mark, path="/meeting/123-456-789")
        self.assertEqual(self.service.requests(path="/meeting/abc-defg-hij"), [])

    def test_links_while_the_launcher_is_shown(self):
        for link, path, query in NAVIGATING:
            with self.subTest(link=link):
                program, window = self.start_on_launcher()
                mark = self.service.mark()
                roads.open_link(self.desktop, link)
                request = self.service.wait_request(after=mark, path=path)
                self.assertEqual(request.query, query)
                self.assertEqual([str(e) for e in _navigations(self.service.entries()[mark:])
                                  if e.seq < request.seq], [])
                window.close()
                self.assertEqual(program.wait_exit(), 0)

    def test_unusable_links_are_dropped(self):
        self.start_on_launcher()
        mark = self.service.mark()
        for link in DROPPED:
            roads.open_link(self.desktop, link)
        # Links are handled in order: once this one has navigated, every dropped one was seen.
        roads.open_link(self.desktop, "veqmeet://meeting/last-one")
        last = self.service.wait_request(after=mark, path="/meeting/last-one")
        self.assertEqual([str(e) for e in _navigations(self.service.entries()[mark:last.seq - 1])], [])

    def test_in_a_meeting_a_room_link_only_brings_the_window_forward(self):
        program, window = self.start_on_launcher()
        roads.open_link(self.desktop, "veqmeet://meeting/first-room")
        self.service.wait_request(path="/meeting/first-room")
        self.service.wait_report(page="meeting")
        mark = self.service.mark()
        # Each link is seen once the window it brings forward is back from the task bar.
        for link in ("veqmeet://meeting/second-room", "veqmeet://signin/third-room",
                     "veqmeet://open"):
            with self.subTest(link=link):
                window.minimize()
                roads.open_link(self.desktop, link)
                window.wait_viewable()
                self.assertEqual(self.desktop.active_window(), window.id)
        self.assertEqual(_navigations(self.service.entries()[mark:]), [])
        self.assertTrue(program.running())

    def test_a_room_under_another_spelling_counts_as_a_meeting(self):
        # Each is the room first-room to some common server: the engine sends the first as
        # /meeting/first-room, Python's http.server merges the slashes of the second, a server
        # that ignores case or takes ";" parameters routes the others there.
        for spelling in ("/%6Deeting/first-room", "//meeting/first-room",
                         "/MEETING/first-room", "/meeting;x=1/first-room/"):
            with self.subTest(spelling):
                program, window = self.start_on_launcher()
                try:
                    roads.open_service_page(window, self.service,
                                            f"https://{config.MEET_HOST}{spelling}")
                    mark = self.service.mark()
                    window.minimize()
                    roads.open_link(self.desktop, "veqmeet://meeting/second-room")
                    window.wait_viewable()
                    self.assertEqual(self.desktop.active_window(), window.id)
                    self.assertEqual(_navigations(self.service.entries()[mark:]), [])
                finally:
                    program.stop()  # the next spelling starts a first copy again

    def test_sign_in_in_the_browser_finishes_on_the_connect_page(self):
        self.start_on_launcher()
        roads.open_link(self.desktop, "veqmeet://signin")
        self.service.wait_report(page="connect")
        roads.open_link(self.desktop, "veqmeet://auth/callback?code=a%20b&state=x")
        finish = self.service.wait_report(page="finish")
        self.assertEqual(finish.data["href"],
                         f"https://{config.MEET_HOST}/desktop/finish#code=a%20b&state=x")
        self.assertTrue(finish.data["veqDesktop"])

    def test_the_sign_in_code_is_written_nowhere(self):
        program, window = self.start_on_launcher()
        roads.open_link(self.desktop, "veqmeet://signin")
        self.service.wait_report(page="connect")
        secret = "code-" + secrets.token_hex(12)
        roads.open_link(self.desktop, f"veqmeet://auth/callback?code={secret}")
        self.service.wait_report(page="finish")
        # Closing on a service page ends the program, after the engine has written what it keeps.
        window.close()
        self.assertEqual(program.wait_exit(), 0)
        # Everything this session could write, as text and as the engine's storage keeps it.
        self.assertTrue(str(self.desktop.home).startswith("/tmp/"), self.desktop.home)
        self.assertEqual(traces.files_holding([secret]), [])


if __name__ == "__main__":
    unittest.main()
