"""The unchanged program on a GNOME desktop: GNOME Shell on Wayland, its top bar, Alt+Tab, the
AppIndicator extension as the status bar, and what the shell does with the window's focus."""
import unittest

from harness import PROGRAM_TITLE, TimeoutExpired, wait_exit_of, wait_until
from harness.gnome import (DESKTOP_ENTRY_ID, KEY_ALT, KEY_F4, KEY_TAB, GnomeTestCase,
                           icon_difference, wait_colour, wait_launcher)
from harness.pages import SERVICE_BACKGROUND

SHOW, QUIT = "Ko\u02bbrsatish", "Chiqish"
ICON = DESKTOP_ENTRY_ID.removesuffix(".desktop")
# The mean brightness difference per pixel below which a drawn icon is the program's own. The
# shell draws the installed icon within 1 of it, the extension scales the item's own image with
# another filter and comes within 13; the shell's fallback icon for a window it cannot match
# draws 60 to 100 away.
SAME_ICON = 25
OTHER_TITLE = "Boshqa dastur"


class GnomeTest(GnomeTestCase):
    def assertIconIsOurs(self, name, box, where, timeout=30):
        """Screenshots (called name) until box draws the program's icon."""
        self.assertIsNotNone(box, f"no icon in {where}")
        seen = []

        def drawn():
            shot = self.screenshot(name)
            seen.append(icon_difference(shot, box, ICON))
            return seen[-1] < SAME_ICON
        try:
            wait_until(drawn, timeout, f"{where} at {box} to draw {ICON}")
        except TimeoutExpired as e:
            raise AssertionError(f"{e}; last difference {seen[-1]:.1f} (see {name}.png)") from None

    def test_the_shell_names_the_window_after_its_desktop_entry_in_the_top_bar_and_alt_tab(self):
        _, window = self.start_on_launcher()
        self.assertEqual((window.app_id, window.title), (DESKTOP_ENTRY_ID, PROGRAM_TITLE))
        self.desktop.wait_focus(PROGRAM_TITLE)

        # The top bar's application menu, left of the clock, names the focused application.
        tree, menu = self.desktop.wait_tree(
            lambda t: (self.desktop.top_bar_buttons(t, PROGRAM_TITLE, right_half=False)
                       or [None])[0], "the top bar to name the application")
        self.assertIconIsOurs("top-bar", tree.icon_box(menu), "the top bar's application menu")

        # Alt+Tab, with Alt held: the switcher shows the application by its name and icon.
        self.desktop.input.press(KEY_ALT)
        try:
            self.desktop.input.key(KEY_TAB)
            tree, label = self.desktop.wait_tree(
                lambda t: (t.find(role="label", name=PROGRAM_TITLE,
                                  where=lambda n: n.box[1] > 64) or [None])[0],
                "the Alt+Tab switcher to name the application")
            entry = tree.holder(label, "push button")
            self.assertIconIsOurs("alt-tab", entry and tree.icon_box(entry),
                                  "the Alt+Tab switcher")
        finally:
            self.desktop.input.release(KEY_ALT)
        self.desktop.wait_focus(PROGRAM_TITLE)

    def test_the_icon_shows_in_the_top_bar_and_its_menu_shows_and_quits(self):
        program, _ = self.start_on_launcher()
        # The extension, inside the shell, is the status bar the program registers with.
        self.assertEqual(self.desktop.shell.owner_pid("org.kde.StatusNotifierWatcher"),
                         self.desktop.shell_pid())
        tree, icon = self.desktop.wait_indicator()
        self.assertIconIsOurs("icon", tree.icon_box(icon), "the status-bar icon")

        # A click opens the program's menu (the extension opens it on the first button).
        self.desktop.input.click(*icon.centre)
        _, entries = self.desktop.wait_menu_entries()
        self.screenshot("menu")
        self.assertEqual([e.name for e in entries], [SHOW, QUIT])

        self.desktop.input.click(*entries[1].centre)
        self.assertEqual(program.wait_exit(), 0, program.stderr())
        self.desktop.wait_no_window()
        self.desktop.wait_tree(lambda t: not self.desktop.top_bar_buttons(t, PROGRAM_TITLE, True),
                               "the icon to leave the top bar")

    def test_a_close_on_the_launcher_hides_it_and_a_double_click_on_the_icon_brings_it_back(self):
        program, _ = self.start_on_launcher()
        self.desktop.wait_focus(PROGRAM_TITLE)
        _, icon = self.desktop.wait_indicator()
        # Alt+F4 is the shell's own close: it asks the window to close, as its × does.
        self.desktop.input.key(KEY_F4, modifier=KEY_ALT)
        self.desktop.wait_no_window()
        self.assertTrue(program.running())
        self.screenshot("hidden")

        # The extension activates the item on a double click (one click opens the menu), and
        # hands it an activation token first: the window comes back with the focus.
        self.desktop.input.click(*icon.centre, count=2)
        back = self.desktop.wait_focus(PROGRAM_TITLE)
        self.assertEqual(back.app_id, DESKTOP_ENTRY_ID)
        wait_launcher(self.desktop)
        self.screenshot("back")

    def test_a_link_does_not_take_the_focus_from_another_program_and_the_menu_does(self):
        program, _ = self.start_on_launcher()
        self.desktop.start_other_program(OTHER_TITLE)
        self.desktop.wait_focus(OTHER_TITLE)
        self.desktop.input.key(ord("a"))  # the person works there

        # A link opened from a terminal carries no activation token: the program moves to the
        # room and asks for the focus (before the room's page has loaded), and the shell keeps
        # the focus where the person is, without a word.
        mark = self.service.mark()
        self.assertEqual(self.desktop.open_uri("veqmeet://meeting/123456789").returncode, 0)
        self.service.wait_report(after=mark, page="meeting", event="load")
        self.screenshot("refused")
        self.assertEqual(self.desktop.focused().title, OTHER_TITLE)

        # The extension gives a menu entry's click a token too: "show" brings the window to
        # the front with the focus.
        _, icon = self.desktop.wait_indicator()
        self.desktop.input.click(*icon.centre)
        _, entries = self.desktop.wait_menu_entries()
        self.assertEqual(entries[0].name, SHOW)
        self.desktop.input.click(*entries[0].centre)
        self.desktop.wait_focus(PROGRAM_TITLE)
        self.screenshot("shown")
        self.assertTrue(program.running())

    def test_a_link_starts_the_program_by_dbus_activation_and_opens_the_room(self):
        self.desktop.start_other_program(OTHER_TITLE)
        self.desktop.wait_focus(OTHER_TITLE)
        self.assertEqual(self.desktop.open_uri("veqmeet://meeting/123456789").returncode, 0)
        request = self.service.wait_request(path="/meeting/123-456-789")
        self.assertEqual(request.query, "client=desktop&join=1")
        # A new window takes the focus, token or not.
        window = self.desktop.wait_focus(PROGRAM_TITLE)
        self.assertEqual(window.app_id, DESKTOP_ENTRY_ID)
        wait_colour(self.desktop, SERVICE_BACKGROUND, "the room to be drawn")
        self.screenshot("room")
        self.desktop.wait_indicator()

        # On a room a close ends the program, though the icon is there.
        pid = self.desktop.shell.owner_pid(ICON)
        self.desktop.input.key(KEY_F4, modifier=KEY_ALT)
        self.assertEqual(wait_exit_of(pid), 0)
        self.desktop.wait_no_window()


if __name__ == "__main__":
    unittest.main()
