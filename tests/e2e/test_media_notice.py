"""On an engine built without WebRTC (Debian's WebKitGTK) a room in the window cannot carry a
call: the window says so in a notice bar above the web view and offers the browser. On an
engine with WebRTC (Qt WebEngine) a room carries its call in the window, with no notice."""
import unittest

from harness import DesktopTestCase, config, roads, wait_exit_of, wait_until
from harness.engines import only_on
from harness import notice as notices
from harness.pages import SERVICE_BACKGROUND

MEET = f"https://{config.MEET_HOST}"
TEXT = "Bu kompyuterda video aloqa ilova ichida ishlamaydi."
ACTION = "Uchrashuvni brauzerda ochish"
CLOSE = "Yopish"
MIN_WIDTH, MIN_HEIGHT = 460, 520

# A room page that defines RTCPeerConnection before anything else of its own runs, and says
# what its scripts then see.
FORGED = "window.RTCPeerConnection = function RTCPeerConnection() {};"
REPORT_FORGED = "veqReport({event: 'forged', type: typeof RTCPeerConnection});"


def _navigations(entries):
    return [str(e) for e in entries if e.kind == "request" and e.path != "/favicon.ico"]


@only_on("webkit", "Debian's WebKitGTK has no WebRTC; Qt WebEngine has it (NoNoticeTest)")
class MediaNoticeTest(DesktopTestCase):
    def join(self, code):
        """Starts on the launcher and joins the room; returns program, window and notice."""
        program, window = self.start_on_launcher()
        roads.join_from_launcher(window, code)
        self.service.wait_report(event="load", page="meeting")
        return program, window, notices.wait_notice(self.desktop, program.pid)

    def test_a_room_joined_from_the_launcher_shows_the_notice_at_every_width(self):
        program, window, shown = self.join("abc-defg-hij")
        self.assertEqual(shown.texts, [TEXT])
        self.assertEqual([b.name for b in shown.buttons], [ACTION, CLOSE])
        notices.assert_fits(self, window, shown)
        self.screenshot("default-width")
        window.resize(MIN_WIDTH, MIN_HEIGHT)
        window.wait_size(MIN_WIDTH, MIN_HEIGHT)
        # The narrow layout wraps the text; wait for the bar to be laid out at this width.
        narrow = notices.wait_laid_out(self.desktop, window, program.pid)
        notices.assert_fits(self, window, narrow)
        self.screenshot("minimum-width")

    def test_other_pages_show_no_notice(self):
        # Each goes through a room, whose notice must go when the page moves on, by a load or
        # within the document.
        cases = [
            ("/dashboard", "location.replace('/dashboard');"),
            ("/desktop/connect", "location.replace('/desktop/connect');"),
            ("/dashboard", "history.replaceState(null, '', '/dashboard');"
                           " veqReport({event: 'moved'});"),
        ]
        for path, script in cases:
            with self.subTest(path=path, script=script):
                program, window = self.start_on_launcher()
                try:
                    self.assertIsNone(notices.notice(self.desktop, program.pid))
                    self.service.page_scripts["/meeting/moving-on"] = script
                    mark = self.service.mark()
                    roads.join_from_launcher(window, "moving-on")
                    self.service.wait_report(
                        after=mark, event=lambda e: e in ("load", "moved"),
                        href=lambda href: href.startswith(MEET + path))
                    notices.wait_no_notice(self.desktop, program.pid)
                finally:
                    program.stop()

    def test_the_button_by_keyboard_hands_the_room_to_the_browser_and_goes_back_to_the_launcher(self):
        program, window, _ = self.join("123456789")
        window.click(window.geometry().width // 2, window.geometry().height // 2)
        notices.tab_to_button(self.desktop, window, program.pid, ACTION)
        window.x11.key("space")
        self.desktop.wait_browser_url(f"{MEET}/meeting/123-456-789?join=1")
        roads.wait_launcher(window)
        notices.wait_no_notice(self.desktop, program.pid)
        self.assertEqual(self.desktop.browser_urls(), [f"{MEET}/meeting/123-456-789?join=1"])
        self.screenshot("back-on-the-launcher")

    def test_closing_the_notice_keeps_the_room(self):
        program, window, _ = self.join("abc-defg-hij")
        mark = self.service.mark()
        window.click(window.geometry().width // 2, window.geometry().height // 2)
        notices.tab_to_button(self.desktop, window, program.pid, CLOSE)
        window.x11.key("Return")
        notices.wait_no_notice(self.desktop, program.pid)
        # The room stays on show, up to the top of the window now.
        wait_until(lambda: (window.find_colour(SERVICE_BACKGROUND) or (0, -1))[1] == 0, 30,
                   "the room to fill the window")
        self.assertEqual(_navigations(self.service.entries()[mark:]), [])
        self.assertEqual(self.desktop.browser_urls(), [])
        self.screenshot("closed")

    def test_a_room_from_a_link_shows_the_notice(self):
        self.desktop.install_program_integration()
        program, window = self.start_on_launcher()
        roads.open_link(self.desktop, "veqmeet://meeting/abc-defg-hij")
        self.service.wait_report(event="load", page="meeting")
        shown = notices.wait_notice(self.desktop, program.pid)
        self.assertEqual((shown.texts, [b.name for b in shown.buttons]), ([TEXT], [ACTION, CLOSE]))

    def test_a_room_spelled_with_escapes_shows_the_notice(self):
        # The service gets /meeting/abc-defg-hij for it: a room, reached from a page without
        # a notice.
        program, window = self.start_on_launcher()
        self.service.page_scripts["/meeting/road-in"] = "location.replace('/dashboard');"
        self.service.page_scripts["/dashboard"] = "location.replace('/%6Deeting/abc-defg-hij');"
        roads.join_from_launcher(window, "road-in")
        self.service.wait_report(event="load", href=f"{MEET}/%6Deeting/abc-defg-hij")
        notices.wait_notice(self.desktop, program.pid)
        window.click(window.geometry().width // 2, window.geometry().height // 2)
        notices.tab_to_button(self.desktop, window, program.pid, ACTION)
        window.x11.key("space")
        self.desktop.wait_browser_url(f"{MEET}/meeting/abc-defg-hij?join=1")

    def test_a_page_that_defines_its_own_peer_connection_still_gets_the_notice(self):
        # Joined from the launcher, and as the first page of a program started by a link, when
        # the engine may not have been asked yet.
        code = "forged-room"
        self.service.head_scripts[f"/meeting/{code}"] = FORGED
        self.service.page_scripts[f"/meeting/{code}"] = REPORT_FORGED
        self.desktop.install_program_integration()
        roads.open_link(self.desktop, f"veqmeet://meeting/{code}")
        self.assertEqual(self.service.wait_report(event="forged").data["type"], "function")
        window = self.desktop.window_of()
        pid = window.pid()
        notices.wait_notice(self.desktop, pid)
        # On a room a close ends the program; the next start must be a first copy again.
        window.close()
        wait_exit_of(pid)

        program, window = self.start_on_launcher()
        mark = self.service.mark()
        roads.join_from_launcher(window, code)
        self.assertEqual(self.service.wait_report(after=mark, event="forged").data["type"], "function")
        notices.wait_notice(self.desktop, program.pid)


@only_on("qt", "Debian's WebKitGTK has no WebRTC; there a room shows the notice (MediaNoticeTest)")
class NoNoticeTest(DesktopTestCase):
    def test_a_room_has_webrtc_and_no_notice(self):
        self.service.page_scripts["/meeting/abc-defg-hij"] = (
            "veqReport({event: 'webrtc', type: typeof RTCPeerConnection});")
        program, window = self.start_on_launcher()
        roads.join_from_launcher(window, "abc-defg-hij")
        self.assertEqual(self.service.wait_report(event="webrtc").data["type"], "function")
        self.service.wait_report(event="load", page="meeting")
        self.assertIsNone(notices.notice(self.desktop, program.pid))
        self.screenshot("room")


if __name__ == "__main__":
    unittest.main()
