"""The status-bar icon, its menu, and closing the window into it."""
import unittest

from harness import DesktopTestCase, TrayTestCase, config, roads, wait_until
from harness.engines import only_on

SHOW, QUIT = "Ko\u02bbrsatish", "Chiqish"
APP_ID = "uz.veq.MeetDesktop"


class TrayTest(TrayTestCase):
    def test_icon_and_menu(self):
        self.assertEqual(self.item.property("Id"), "veq-meet-tray")
        tooltip = self.item.property("ToolTip")
        self.assertIn("VEQ Meet", (tooltip[2], tooltip[3]))
        menu = [(e.get("label"), e.get("enabled", True), e.get("visible", True))
                for e in self.item.menu() if e.get("type") != "separator"]
        self.assertEqual(menu, [(SHOW, True, True), (QUIT, True, True)])
        self.assertNotIn("tray unavailable", self.program.stderr())

    def test_the_icon_goes_by_its_installed_name_with_small_pixmaps_beside(self):
        properties = self.item.properties()
        self.assertEqual(properties["IconName"], APP_ID)
        # Run from the build tree, whose icons no desktop knows of: their folder is named.
        icons = config.SHARE / "icons"
        self.assertEqual(properties["IconThemePath"], str(icons))
        self.assertTrue((icons / "hicolor" / "32x32" / "apps" / f"{APP_ID}.png").is_file())
        # For hosts that cannot look a name up: the picture at the sizes panels draw, a few KiB.
        pixmaps = properties["IconPixmap"]
        self.assertTrue(pixmaps)
        for width, height, pixels in pixmaps:
            self.assertLessEqual(max(width, height), 64)
            self.assertEqual(len(pixels), width * height * 4)
        self.assertLess(sum(len(pixels) for _, _, pixels in pixmaps), 16 * 1024)

    def test_closing_on_the_launcher_hides_and_a_click_on_the_icon_shows_it_again(self):
        self.hide_by_closing()
        self.item.left_click()
        self.window.wait_viewable()
        self.assertEqual(self.desktop.active_window(), self.window.id)
        # The same page, still working: a join from it goes through.
        roads.join_from_launcher(self.window, "after-hide")
        self.service.wait_request(path="/meeting/after-hide")

    @only_on("webkit", "Qt WebEngine 6.4 opens no connection for a preconnect hint, a page's "
             "or the program's, so its launcher warms none (README, The Qt WebEngine build)")
    def test_a_launcher_back_from_the_tray_warms_a_new_connection_for_the_join(self):
        # The service closes idle connections while the window is away, as real ones do.
        wait_until(lambda: self.service.connections(host=config.MEET_HOST), 30,
                   "the launcher's own warm connection")
        self.hide_by_closing()
        self.service.close_connections()
        mark = self.service.mark()
        self.item.left_click()
        self.window.wait_viewable()
        wait_until(lambda: self.service.connections(after=mark, host=config.MEET_HOST), 30,
                   "a new connection to the service")
        self.assertEqual(self.service.requests(after=mark), [])

    def test_menu_shows_the_window_and_quits(self):
        self.hide_by_closing()
        self.item.choose(SHOW)
        self.window.wait_viewable()
        self.item.choose(QUIT)
        self.assertEqual(self.program.wait_exit(), 0)

    def test_quit_during_a_meeting_ends_at_once(self):
        roads.join_from_launcher(self.window, "abc-defg-hij")
        self.service.wait_report(page="meeting")
        self.item.choose(QUIT)
        self.assertEqual(self.program.wait_exit(), 0)

    def test_closing_on_a_service_page_ends_the_program(self):
        roads.join_from_launcher(self.window, "abc-defg-hij")
        self.service.wait_report(page="meeting")
        self.window.close()
        self.assertEqual(self.program.wait_exit(), 0)

    def test_a_second_start_brings_back_a_hidden_window(self):
        self.hide_by_closing()
        second = self.desktop.start_program(name="second")
        self.assertEqual(second.wait_exit(), 0, second.stderr())
        self.window.wait_viewable()
        self.assertEqual(self.desktop.active_window(), self.window.id)


class HiddenPageTest(DesktopTestCase):
    tray_host = True

    def test_the_page_is_told_it_is_hidden_while_in_the_tray_and_shown_when_back(self):
        # What the page does while hidden (the launcher's clock, the engine's own throttling)
        # rests on this.
        program, window, launcher = self.start_with_inspector()
        item = self.desktop.tray.wait_item()
        self.assertEqual(launcher.evaluate("document.visibilityState"), "visible")
        window.close()
        window.wait_unmapped()
        wait_until(lambda: launcher.evaluate("document.visibilityState") == "hidden", 45,
                   "the launcher to be hidden to its page")
        item.left_click()
        window.wait_viewable()
        wait_until(lambda: launcher.evaluate("document.visibilityState") == "visible", 45,
                   "the launcher to be visible to its page again")


class NoTrayTest(DesktopTestCase):
    def test_without_a_tray_host_it_says_so_once_and_a_close_ends_it(self):
        program = self.desktop.start_program()
        window = program.wait_window()
        roads.wait_launcher(window)
        lines = [l for l in program.stderr().splitlines() if l.startswith("VEQ Meet: tray unavailable: ")]
        self.assertEqual(len(lines), 1, program.stderr())
        self.assertTrue(lines[0][len("VEQ Meet: tray unavailable: "):].strip())
        window.close()
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
