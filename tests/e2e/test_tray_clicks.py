"""The status-bar icon clicked with the pointer in the panel, as a person does."""
import unittest

from harness import TrayTestCase
from harness.panel import ItemCalls, Panel


class TrayClicksTest(TrayTestCase):
    def setUp(self):
        super().setUp()
        self.panel = Panel(self.desktop)
        self.panel.wait_icon()

    def open_menu(self):
        self.panel.click_icon(button=3)
        menu = self.panel.wait_menu()
        lines = self.panel.menu_lines(menu)
        self.assertEqual(len(lines), 2, f"the menu should show two entries, found lines {lines}")
        return menu, lines

    def choose(self, menu, line):
        left, top, right, bottom = line
        self.panel.click_in(menu, (left + right) // 2, (top + bottom) // 2)

    def test_a_left_click_on_the_icon_brings_the_window_back_and_focuses_it(self):
        self.panel.screenshot_bar(self.artifacts / "panel.png")
        # (how the window went away, how to send it away)
        for how, send_away in (("hidden by a close", self.hide_by_closing),
                               ("minimised", self.window.minimize)):
            with self.subTest(how):
                send_away()
                self.window.wait_unmapped()
                self.panel.click_icon(button=1)
                self.window.wait_viewable()
                self.assertEqual(self.desktop.active_window(), self.window.id)
                self.assertNotIn("_NET_WM_STATE_HIDDEN", self.window.state())
                self.assertEqual(self.panel.menus(), [], "a left click opened the menu")

    def test_a_middle_click_on_the_icon_leaves_the_window_hidden(self):
        self.hide_by_closing()
        with ItemCalls(self.desktop) as calls:
            self.panel.click_icon(button=2)
            calls.wait_call("SecondaryActivate")
        # A call to the item after it: once answered, the click has been handled.
        self.assertEqual(self.item.property("Id"), "veq-meet-tray")
        self.assertFalse(self.window.is_viewable(), "a middle click showed the window")
        self.assertEqual(self.panel.menus(), [])
        self.panel.click_icon(button=1)
        self.window.wait_viewable()

    def test_a_right_click_opens_the_menu_without_showing_the_window_and_its_entries_work(self):
        self.hide_by_closing()
        menu, (upper, lower) = self.open_menu()
        self.screenshot("menu")
        menu_box = menu.geometry()
        self.desktop.x11.run("import", "-window", "root", "-crop",
                             f"{menu_box.width + 40}x{menu_box.height + 80}"
                             f"+{max(menu_box.x - 20, 0)}+{max(menu_box.y - 20, 0)}",
                             str(self.artifacts / "menu-close-up.png"))
        self.assertFalse(self.window.is_viewable(), "opening the menu showed the window")
        # "Koʻrsatish" above "Chiqish": the upper line is the longer word.
        self.assertLess(upper[3], lower[1])
        self.assertGreater(upper[2] - upper[0], lower[2] - lower[0],
                           f"the upper entry is not the longer text: {upper} {lower}")
        self.choose(menu, upper)
        self.window.wait_viewable()
        self.assertEqual(self.desktop.active_window(), self.window.id)
        self.panel.wait_no_menu()
        self.assertTrue(self.program.running())

        menu, (_, lower) = self.open_menu()
        self.choose(menu, lower)
        self.assertEqual(self.program.wait_exit(), 0, self.program.stderr())


if __name__ == "__main__":
    unittest.main()
