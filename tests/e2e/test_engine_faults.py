"""The engine's processes ending under the window, as the out-of-memory killer ends them
(SIGKILL): the window shows again what it showed, a page of the service loaded again once; a
page that keeps dying ends on the launcher with a notice and a way to try again; the network
process going away strands nothing. A page whose script never yields is let go as if its
process had died, and the notice's button and a link work while it hangs. Each time a join
works afterwards."""
import unittest

from harness import DesktopTestCase, roads, wait_until
from harness import accessible
from harness import notice as notices
from harness.engines import HAS_WEBRTC, only_on
from harness.processes import NETWORK_PROCESS, WEB_PROCESS, engine_processes, kill_engine_processes

LOST = "Sahifa kutilmaganda yopildi."
RELOAD = "Qayta yuklash"
CLOSE = "Yopish"
MEDIA = "Bu kompyuterda video aloqa ilova ichida ishlamaydi."
ROOM = "/meeting/abc-defg-hij"
MEET = roads.service_url("")
# Half a second after the room has loaded, its script takes the page's process for good.
HANG = "setTimeout(function () { veqReport({event: 'hang'}); for (;;) {} }, 500);"


class EngineFaultTest(DesktopTestCase):
    def kill_web_process(self, program):
        """Kills the web processes and waits until the window has one again."""
        killed = kill_engine_processes(program.pid, WEB_PROCESS)
        wait_until(lambda: set(engine_processes(program.pid, WEB_PROCESS)) - set(killed), 60,
                   "a new web process")

    def join_room(self, window, mark=0):
        roads.join_from_launcher(window, "abc-defg-hij")
        return self.service.wait_report(after=mark, event="load", page="meeting")

    def join_works(self, program, window, code="123456789"):
        accessible.wait_launcher_ready(self.desktop, program.pid)
        mark = self.service.mark()
        roads.join_from_launcher(window, code)
        self.service.wait_report(after=mark, event="load", page="meeting")

    def room_loads(self, mark):
        return self.service.requests(after=mark, path=ROOM)

    def join_hung_room(self, window):
        """Joins the room whose page hangs; returns once it hangs."""
        self.service.page_scripts[ROOM] = HANG
        mark = self.service.mark()
        self.join_room(window, mark)
        self.service.wait_report(after=mark, event="hang")
        return mark

    def wait_lost_notice_on_launcher(self, program):
        accessible.wait_launcher_ready(self.desktop, program.pid)
        shown = notices.wait_notice(self.desktop, program.pid)
        self.assertEqual((shown.texts, [b.name for b in shown.buttons]), ([LOST], [RELOAD, CLOSE]))

    def press_notice_button(self, program, window, name):
        """Clicks the notice's button with the pointer: the bar is the window's own, so it
        takes the click while the page does not answer (keys go to the page first)."""
        shown = notices.wait_notice(self.desktop, program.pid)
        x, y, width, height = next(b for b in shown.buttons if b.name == name).extents
        g = window.geometry()
        window.click(x - g.x + width // 2, y - g.y + height // 2)

    def assert_room_notice(self, program):
        """A room's own notice, which it has where the engine lacks WebRTC."""
        if HAS_WEBRTC:
            self.assertIsNone(notices.notice(self.desktop, program.pid))
        else:
            self.assertEqual(notices.wait_notice(self.desktop, program.pid).texts, [MEDIA])

    def test_the_launcher_comes_back_at_once(self):
        program, window = self.start_on_launcher()
        self.kill_web_process(program)
        accessible.wait_launcher_ready(self.desktop, program.pid)
        self.assertIsNone(notices.notice(self.desktop, program.pid))
        self.screenshot("launcher-back")
        self.join_works(program, window)

    def test_a_room_is_loaded_again_once(self):
        program, window = self.start_on_launcher()
        self.join_room(window)
        mark = self.service.mark()
        self.kill_web_process(program)
        self.service.wait_report(after=mark, event="load", page="meeting")
        self.assertEqual(len(self.room_loads(mark)), 1)
        # The room's own notice comes back with it.
        self.assert_room_notice(program)
        self.screenshot("room-back")
        roads.go_back(window)
        self.join_works(program, window)

    def test_a_page_that_keeps_dying_ends_on_the_launcher_with_a_notice(self):
        program, window = self.start_on_launcher()
        self.join_room(window)
        mark = self.service.mark()
        self.kill_web_process(program)
        self.service.wait_report(after=mark, event="load", page="meeting")
        # Twice more: the room is not loaded again, and the launcher does not loop.
        for _ in range(2):
            self.kill_web_process(program)
            accessible.wait_launcher_ready(self.desktop, program.pid)
            shown = notices.wait_notice(self.desktop, program.pid)
            self.assertEqual((shown.texts, [b.name for b in shown.buttons]),
                             ([LOST], [RELOAD, CLOSE]))
        self.assertEqual(len(self.room_loads(mark)), 1)
        self.screenshot("launcher-with-notice")

        # The notice's button loads the lost room again.
        reloaded = self.service.mark()
        window.click(window.geometry().width // 10, window.geometry().height // 2)
        notices.tab_to_button(self.desktop, window, program.pid, RELOAD)
        window.x11.key("space")
        self.service.wait_report(after=reloaded, event="load", page="meeting",
                                 href=lambda href: ROOM in href)
        self.assert_room_notice(program)

    def test_a_room_that_hangs_is_let_go_as_if_its_process_had_died(self):
        self.desktop.install_program_integration()
        program, window = self.start_on_launcher()
        mark = self.join_hung_room(window)
        # Let go and loaded again once; when it hangs again, the launcher with the notice.
        wait_until(lambda: len(self.service.reports(after=mark, event="hang")) == 2, 60,
                   "the room loaded again to hang again")
        self.wait_lost_notice_on_launcher(program)
        self.assertEqual(len(self.room_loads(mark)), 2)
        self.screenshot("launcher-after-hangs")
        # Everything works again: a join, Alt+Left, a link.
        self.join_works(program, window)
        roads.go_back(window)
        accessible.wait_launcher_ready(self.desktop, program.pid)
        later = self.service.mark()
        roads.open_link(self.desktop, "veqmeet://meeting/987-654-321")
        self.service.wait_report(after=later, event="load", page="meeting",
                                 href=lambda href: "/meeting/987-654-321" in href)

    @only_on("webkit", "the room's own notice, whose button this presses during the hang, shows "
                       "only where the engine lacks WebRTC")
    def test_the_notice_button_during_a_hang_takes_the_window_to_the_launcher(self):
        program, window = self.start_on_launcher()
        self.join_hung_room(window)
        self.assertEqual(notices.wait_notice(self.desktop, program.pid).texts, [MEDIA])
        self.press_notice_button(program, window, "Uchrashuvni brauzerda ochish")
        self.desktop.wait_browser_url(f"{MEET}{ROOM}?join=1")
        accessible.wait_launcher_ready(self.desktop, program.pid)
        self.join_works(program, window)

    def test_a_link_during_a_hang_opens_its_room_and_the_notice_names_it(self):
        self.desktop.install_program_integration()
        program, window = self.start_on_launcher()
        self.join_hung_room(window)
        # Back, then a link to another room, both while the page hangs.
        roads.go_back(window)
        mark = self.service.mark()
        roads.open_link(self.desktop, "veqmeet://meeting/123-456-789")
        self.service.wait_report(after=mark, event="load", page="meeting",
                                 href=lambda href: "/meeting/123-456-789" in href)
        self.assert_room_notice(program)
        if not HAS_WEBRTC:
            # The notice is the linked room's: its button hands that room to the browser.
            self.press_notice_button(program, window, "Uchrashuvni brauzerda ochish")
            self.desktop.wait_browser_url(f"{MEET}/meeting/123-456-789?join=1")
            accessible.wait_launcher_ready(self.desktop, program.pid)
            self.assertEqual(self.desktop.browser_urls(), [f"{MEET}/meeting/123-456-789?join=1"])

    @only_on("webkit", "Qt WebEngine runs its network service inside the program's process")
    def test_the_network_process_ending_strands_nothing(self):
        program, window = self.start_on_launcher()
        # On the launcher: a join works.
        kill_engine_processes(program.pid, NETWORK_PROCESS)
        self.join_room(window)
        # In a room: back to the launcher, and a join works.
        kill_engine_processes(program.pid, NETWORK_PROCESS)
        roads.go_back(window)
        self.join_works(program, window)
        self.assertTrue(program.running(), program.stderr())


if __name__ == "__main__":
    unittest.main()
