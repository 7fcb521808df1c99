"""The unchanged program in a Wayland session: weston, no X server at all."""
import json
import signal
import unittest

from harness import PROGRAM_TITLE, config, roads, wait_exit_of
from harness.wayland import SeatlessWaylandDesktop, WaylandTestCase

MARKER = {"isDesktop": True, "isVeqShell": True}
TRAY_UNAVAILABLE = "VEQ Meet: tray unavailable: "
DESKTOP_ENTRY = config.SHARE / "applications" / "uz.veq.MeetDesktop.desktop"


class WaylandTest(WaylandTestCase):
    def assertNoWarningsOfOurOwn(self, program):
        """On standard error, of the program's own lines only the tray notice (this session
        has no status-bar host), and no warning logged in its process at all."""
        stderr = program.stderr()
        ours = [line for line in stderr.splitlines() if line.startswith("VEQ Meet")]
        self.assertEqual([line for line in ours if not line.startswith(TRAY_UNAVAILABLE)], [],
                         stderr)
        self.assertNotRegex(stderr, rf"(?m)^\(\S+:{program.pid}\): ", stderr)

    def test_the_launcher_shows_a_link_opens_the_room_and_a_close_there_ends_it(self):
        self.assertNotIn("DISPLAY", self.desktop.env)
        program, window = self.start_on_launcher()
        toplevels = self.desktop.toplevels(PROGRAM_TITLE)
        self.assertEqual([t.pid for t in toplevels], [program.pid])
        # A Wayland desktop finds the window's entry (its name and icon) by the app id alone.
        self.assertEqual(toplevels[0].app_id, DESKTOP_ENTRY.stem)
        self.screenshot("launcher")
        # The launcher is compiled in: nothing has been asked of the service yet (it may have
        # warmed a connection for the join).
        self.assertEqual(self.service.requests() + self.service.reports(), [])

        self.desktop.install_program_integration()
        roads.open_link(self.desktop, "veqmeet://meeting/123456789")
        request = self.service.wait_request(path="/meeting/123-456-789")
        self.assertEqual(request.query, "client=desktop&join=1")
        report = self.service.wait_report(page="meeting", event="load")
        self.assertEqual(report.data["veqDesktopType"], "object", str(report))
        self.assertEqual(json.loads(report.data["veqDesktop"]), MARKER, str(report))

        # On a service page a close ends the program.
        window.close()
        self.assertEqual(program.wait_exit(), 0, program.stderr())
        self.assertFalse(window.exists())
        self.assertNoWarningsOfOurOwn(program)

    def test_a_link_starts_the_program_by_activation_and_a_close_ends_it(self):
        self.desktop.install_program_integration()
        roads.open_link(self.desktop, "veqmeet://meeting/123456789")
        self.service.wait_request(path="/meeting/123-456-789")
        window = self.desktop.window_of()
        window.close()
        self.assertEqual(wait_exit_of(window.pid), 0)

    def test_closing_on_the_launcher_ends_the_program_with_status_zero(self):
        # No status-bar host runs here, so a close is never turned into a hide.
        program, window = self.start_on_launcher()
        window.close()
        self.assertEqual(program.wait_exit(), 0, program.stderr())
        self.assertFalse(window.exists())

    def test_a_second_start_hands_over_and_ends_with_status_zero(self):
        first, _ = self.start_on_launcher()
        second = self.desktop.start_program(name="second")
        self.assertEqual(second.wait_exit(), 0, second.stderr())
        self.assertTrue(first.running())
        self.assertEqual([t.pid for t in self.desktop.toplevels(PROGRAM_TITLE)], [first.pid])
        self.assertNoWarningsOfOurOwn(first)
        self.assertEqual(second.stderr(), "")

    def test_without_a_compositor_it_names_the_display_it_looked_for_and_aborts(self):
        env = dict(self.desktop.env, WAYLAND_DISPLAY="wayland-nobody")
        program = self.desktop.start_program(env=env)
        self.assertEqual(program.wait_exit(), -signal.SIGABRT, program.stderr())
        ours = [line for line in program.stderr().splitlines()
                if line.startswith("VEQ Meet ishga tushmadi: ")]
        self.assertEqual(len(ours), 1, program.stderr())
        self.assertIn("wayland-nobody", ours[0])


class SeatlessTest(WaylandTestCase):
    """A Wayland session with no pointer and no keyboard (a kiosk, a remote screen)."""

    desktop_class = SeatlessWaylandDesktop

    def test_the_launcher_shows_without_asking_for_the_pointer(self):
        program, _ = self.start_on_launcher()
        # GTK and WebKit warn by themselves that there is no keyboard; but a placement asked of
        # GTK, which only X11 honours, would make it look for the pointer's monitor too.
        self.assertNotIn("gdk_seat_get_pointer", program.stderr())


if __name__ == "__main__":
    unittest.main()
