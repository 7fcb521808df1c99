"""The screen stays on in a meeting: while the room's page holds the microphone, the desktop is
asked once, with the reason in Uzbek, not to blank the screen or suspend, through the inhibit
portal where one runs and the freedesktop screen saver's interface otherwise (a stand-in on the
session bus, harness/inhibit_service.py, owns their names). The inhibition goes when the capture
does: the tracks stopped, the window back on the launcher, the page's process killed, the
program's end. Never two at once."""
import signal
import unittest

from harness import DesktopTestCase, roads, wait_until
from harness.processes import WEB_PROCESS, engine_processes, kill_engine_processes

REASON = "Uchrashuv davom etmoqda"
SUSPEND_AND_IDLE = 4 | 8
APPLICATION_ID = "uz.veq.MeetDesktop"
TRAY_UNAVAILABLE = "VEQ Meet: tray unavailable"
CODE = "in-a-call"
ROOM = f"/meeting/{CODE}"

# The room's microphone, held until a click on the page stops its tracks.
CAPTURE = """
(async function () {
  var stream = await navigator.mediaDevices.getUserMedia({audio: true});
  addEventListener('click', function () {
    stream.getTracks().forEach(function (t) { t.stop(); });
    veqReport({event: 'stopped'});
  });
  veqReport({event: 'capturing'});
})();
"""


class ScreenOnTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.desktop.start_sound_server()

    def in_a_call(self, inhibitions=None):
        """The program in a room that holds the microphone, and the inhibition it took (by
        default with both the portal and the screen saver on the bus). A copy that an earlier
        case left running ends first, so that this one is the first copy."""
        for earlier in self.desktop.programs:
            earlier.stop()
        inhibitions = inhibitions or self.desktop.start_inhibit_service()
        program, window = self.start_on_launcher()
        self.service.page_scripts[ROOM] = CAPTURE
        mark = self.service.mark()
        roads.join_from_launcher(window, CODE)
        self.service.wait_report(after=mark, event="capturing")
        [held] = inhibitions.wait_held(1)
        self.assertEqual(held.reason, REASON)
        return program, window, inhibitions, held

    def stop_tracks(self, window):
        mark = self.service.mark()
        # Low on the page, away from the notice above it.
        window.click(window.geometry().width // 2, window.geometry().height - 40)
        self.service.wait_report(after=mark, event="stopped")

    def assert_released(self, inhibitions, ended):
        inhibitions.wait_held(0)
        self.assertEqual([i.ended for i in inhibitions.inhibitions()], ended)
        self.assertEqual(inhibitions.most_held_at_once(), 1)

    def test_the_portal_keeps_the_screen_on_until_the_tracks_stop(self):
        # The screen saver's interface is there too: the portal alone is asked.
        program, window, inhibitions, held = self.in_a_call()
        self.assertEqual((held.interface, held.flags), ("portal", SUSPEND_AND_IDLE))
        self.stop_tracks(window)
        self.assert_released(inhibitions, ["released"])
        self.assertTrue(program.running())

    def test_without_a_portal_the_screen_saver_and_without_either_nothing(self):
        # A desktop with neither: the call goes on, and nothing is said.
        program, window = self.start_on_launcher()
        self.service.page_scripts[ROOM] = CAPTURE
        roads.join_from_launcher(window, CODE)
        self.service.wait_report(event="capturing")
        self.stop_tracks(window)
        roads.go_back(window)
        roads.wait_launcher(window)

        # The screen saver comes: the next call is held there, under the program's name. (The
        # engine may go on reporting the first call's microphone for a while after its tracks
        # stopped; the wish then still stands when the screen saver comes, and is taken at once.)
        inhibitions = self.desktop.start_inhibit_service(portal=False)
        mark = self.service.mark()
        roads.join_from_launcher(window, CODE)
        self.service.wait_report(after=mark, event="capturing")
        [held] = inhibitions.wait_held(1)
        self.assertEqual((held.interface, held.application, held.reason),
                         ("screensaver", APPLICATION_ID, REASON))
        self.stop_tracks(window)
        inhibitions.wait_held(0)
        self.assertEqual({i.ended for i in inhibitions.inhibitions()}, {"released"})
        self.assertEqual(inhibitions.most_held_at_once(), 1)
        self.assertTrue(program.running())
        # Of the program's own lines only the tray notice (no status-bar host here), and no
        # warning logged in its process.
        stderr = program.stderr()
        self.assertEqual([line for line in stderr.splitlines() if line.startswith("VEQ Meet")
                          and not line.startswith(TRAY_UNAVAILABLE)], [], stderr)
        self.assertNotRegex(stderr, rf"(?m)^\(\S+:{program.pid}\): ", stderr)

    def test_back_on_the_launcher_the_screen_may_sleep(self):
        program, window, inhibitions, _ = self.in_a_call()
        roads.go_back(window)
        roads.wait_launcher(window)
        self.assert_released(inhibitions, ["released"])
        self.assertTrue(program.running())

    def test_a_killed_page_process_leaves_no_inhibition_behind(self):
        inhibitions = self.desktop.start_inhibit_service()
        # (whether the room, loaded again, asks for the microphone again)
        for again in (False, True):
            with self.subTest(captures_again=again):
                program, _, _, _ = self.in_a_call(inhibitions)
                if not again:
                    del self.service.page_scripts[ROOM]
                mark = self.service.mark()
                killed = kill_engine_processes(program.pid, WEB_PROCESS)
                wait_until(lambda: set(engine_processes(program.pid, WEB_PROCESS)) - set(killed),
                           60, "a new web process")
                self.service.wait_report(after=mark, event="load", page="meeting")
                if again:
                    self.service.wait_report(after=mark, event="capturing")
                    inhibitions.wait_held(1)
                else:
                    inhibitions.wait_held(0)
                self.assertEqual(inhibitions.most_held_at_once(), 1)
                self.assertTrue(program.running())
                program.stop()
                inhibitions.wait_held(0)

    def test_the_end_of_the_program_lets_the_screen_sleep(self):
        def ctrl_q(program, window):
            window.activate()
            wait_until(lambda: self.desktop.active_window() == window.id, 45,
                       "the window to have the focus")
            window.x11.key("ctrl+q")

        def sigterm(program, window):
            program.proc.send_signal(signal.SIGTERM)

        inhibitions = self.desktop.start_inhibit_service()
        for end in (ctrl_q, sigterm):
            with self.subTest(end.__name__):
                program, window, _, _ = self.in_a_call(inhibitions)
                end(program, window)
                self.assertEqual(program.wait_exit(), 0, program.stderr())
                # Released by a call, or by the end of the program's connection, which every
                # real service takes as the release.
                inhibitions.wait_held(0)
                self.assertEqual(inhibitions.most_held_at_once(), 1)


if __name__ == "__main__":
    unittest.main()
