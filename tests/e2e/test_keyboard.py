"""Keyboard shortcuts of the window: Ctrl+W asks to close it, as the title bar's button does,
Ctrl+Q quits, Alt+Left and Alt+Right walk the window's history as in browsers. Keys are pressed
with xdotool on the window that has the focus."""
import unittest

from harness import DesktopTestCase, roads, wait_until
from harness.pages import SERVICE_BACKGROUND


def focus_page(window):
    """Activates the window and clicks into its page, so the web view has the keyboard."""
    window.activate()
    g = window.geometry()
    window.click(g.width // 10, g.height // 2)


def focus_code_field(window):
    roads.focus_launcher_field(window)
    window.x11.type("123")


def press(window, keys, focus=focus_page):
    focus(window)
    window.x11.key(keys)


class KeyboardTestBase(DesktopTestCase):
    def start(self):
        program = self.desktop.start_program(name=f"program-{len(self.desktop.programs) + 1}")
        window = program.wait_window()
        roads.wait_launcher(window)
        return program, window

    def on_service_page(self, window):
        roads.open_service_page(window, self.service, "/dashboard")

    def test_ctrl_q_ends_the_program_with_status_zero(self):
        # (where the window is, how to get there)
        for where, go in (("launcher", lambda window: None),
                          ("service page", self.on_service_page)):
            with self.subTest(where):
                program, window = self.start()
                go(window)
                press(window, "ctrl+q")
                self.assertEqual(program.wait_exit(), 0, program.stderr())


    def test_alt_left_and_alt_right_walk_the_history(self):
        program, window = self.start()
        self.on_service_page(window)
        window.wait_colour(SERVICE_BACKGROUND)
        press(window, "alt+Left")
        roads.wait_launcher(window)
        # Also from a text field, as in browsers.
        press(window, "alt+Right", focus_code_field)
        window.wait_colour(SERVICE_BACKGROUND)

    def test_history_steps_pass_over_an_entry_for_the_authorization_page(self):
        # On a click, a page puts the authorization page into the history with pushState, once,
        # and moves on; every page tells when it is shown, from the back-forward cache too.
        shown = """
addEventListener('pageshow', function (e) {
  veqReport({event: 'shown', path: location.pathname, persisted: e.persisted});
});"""
        self.service.page_scripts["/pushed"] = shown + """
addEventListener('click', function () {
  if (sessionStorage.getItem('pushed')) return;
  sessionStorage.setItem('pushed', '1');
  history.pushState({}, '', '/desktop/authorize?state=h');
  location.href = '/after-push';
});"""
        self.service.page_scripts["/after-push"] = shown
        program, window = self.start()
        roads.open_service_page(window, self.service, "/pushed")
        focus_page(window)
        self.service.wait_report(event="shown", path="/after-push")
        for keys, path in (("alt+Left", "/pushed"), ("alt+Right", "/after-push")):
            with self.subTest(keys):
                mark = self.service.mark()
                press(window, keys)
                self.service.wait_report(after=mark, event="shown", path=path)
        self.assertEqual(self.desktop.browser_urls(), [])
        self.assertTrue(program.running(), program.stderr())


class KeyboardWithTrayTest(KeyboardTestBase):
    tray_host = True

    def test_ctrl_w_on_the_launcher_hides_the_window_into_the_tray(self):
        program, window = self.start()
        item = self.desktop.tray.wait_item()
        # (where the keyboard focus is, how to put it there)
        for focus_name, focus in (("page", focus_page), ("code field", focus_code_field)):
            with self.subTest(focus=focus_name):
                press(window, "ctrl+w", focus)
                window.wait_unmapped()
                self.assertTrue(window.exists())
                self.assertTrue(program.running(), program.stderr())
                item.left_click()
                window.wait_viewable()
                # Brought forward with the focus, so the keyboard reaches it again.
                wait_until(lambda: self.desktop.active_window() == window.id, 45,
                           "the shown window to have the focus")

    def test_ctrl_w_on_a_service_page_ends_the_program(self):
        program, window = self.start()
        self.desktop.tray.wait_item()
        self.on_service_page(window)
        press(window, "ctrl+w")
        self.assertEqual(program.wait_exit(), 0, program.stderr())


class KeyboardWithoutTrayTest(KeyboardTestBase):
    def test_ctrl_w_ends_the_program_with_status_zero(self):
        program, window = self.start()
        press(window, "ctrl+w")
        self.assertEqual(program.wait_exit(), 0, program.stderr())
        self.assertFalse(window.exists())


del KeyboardTestBase  # its test runs through the two desktops above, not on its own

if __name__ == "__main__":
    unittest.main()
