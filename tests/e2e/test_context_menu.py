"""The right-click menu speaks Uzbek, read as a screen reader reads it: on the launcher's field
only the editing items; on a page of the service those where there is text to edit, and back,
forward and reload elsewhere; nothing that opens, inspects or saves anything, so a link or the
launcher's picture get no menu at all."""
import unittest

from harness import DesktopTestCase, roads, wait_until
from harness import accessible
from harness.pages import SERVICE_BACKGROUND

EDITING = ["Kesib olish", "Nusxa olish", "Joylash", "Hammasini belgilash"]
HISTORY = ["Orqaga", "Oldinga", "Qayta yuklash"]

# A service page with a text field on its left half and a link on its right half.
FIELD_AND_LINK = """
document.body.insertAdjacentHTML('beforeend',
  '<input id="field" style="position:fixed;left:5%;top:35%;width:35%;height:20%">' +
  '<a id="link" href="/dashboard" style="position:fixed;left:55%;top:35%;width:35%;' +
  'height:20%;display:block;background:#dde8ff">a link</a>');
veqReport({event: 'ready'});
"""


class ContextMenuTest(DesktopTestCase):
    def menu_at(self, program, window, x, y):
        """Right-clicks at (x, y) of the window; the menu's items, or None when none opened."""
        items = self.menu_states_at(program, window, x, y)
        return None if items is None else [name for name, _ in items]

    def menu_states_at(self, program, window, x, y):
        """(name, enabled) of the items of the menu a right-click at (x, y) opens, or None."""
        window.click(x, y, button=3)
        try:
            return wait_until(lambda: accessible.menu_items(self.desktop, program.pid), 5,
                              "a context menu")
        except AssertionError:
            return None
        finally:
            window.x11.key("Escape")
            wait_until(lambda: accessible.menu_items(self.desktop, program.pid) is None, 30,
                       "the menu to close")

    def test_the_menu_on_the_launcher_and_on_a_service_page(self):
        program, window = self.start_on_launcher()
        g = window.geometry()
        field = wait_until(lambda: accessible.find(self.desktop, program.pid,
                                                   accessible.FIELD_ROLES,
                                                   accessible.LAUNCHER_FIELD), 60, "the code field")
        x, y, width, height = field["extents"]
        with self.subTest("launcher: the code field"):
            self.assertEqual(self.menu_at(program, window, x - g.x + width // 2,
                                          y - g.y + height // 2), EDITING)
        with self.subTest("launcher: the picture"):
            self.assertIsNone(self.menu_at(program, window, g.width // 10, g.height // 2))

        self.service.page_scripts["/form"] = FIELD_AND_LINK
        roads.open_service_page(window, self.service, "/form")
        self.service.wait_report(event="ready")
        window.wait_colour(SERVICE_BACKGROUND)
        with self.subTest("service page: the page"):
            # Back to the launcher can be taken; there is nothing to go forward to.
            self.assertEqual(self.menu_states_at(program, window, g.width // 2, g.height - 40),
                             list(zip(HISTORY, [True, False, True])))
        cases = [
            ("service page: a text field", (g.width // 5, int(g.height * 0.45)), EDITING),
            ("service page: a link", (int(g.width * 0.65), int(g.height * 0.45)), None),
        ]
        for name, (x, y), items in cases:
            with self.subTest(name):
                self.assertEqual(self.menu_at(program, window, x, y), items)

        # The engine still does what the items say: up from the last one, reload.
        mark = self.service.mark()
        window.click(g.width // 2, g.height - 40, button=3)
        wait_until(lambda: accessible.menu_items(self.desktop, program.pid), 30, "a context menu")
        self.screenshot("menu-on-a-service-page")
        window.x11.key("Up", "Return")
        self.service.wait_request(after=mark, path="/form")

    def test_back_and_forward_pass_over_an_entry_for_the_authorization_page(self):
        # On a click, a page puts the authorization page into the history with pushState, once,
        # and moves on; every page tells when it is shown.
        shown = """
addEventListener('pageshow', function () {
  veqReport({event: 'shown', path: location.pathname});
});"""
        self.service.page_scripts["/pushed"] = shown + """
addEventListener('click', function () {
  if (sessionStorage.getItem('pushed')) return;
  sessionStorage.setItem('pushed', '1');
  history.pushState({}, '', '/desktop/authorize?state=m');
  location.href = '/after-push';
});"""
        self.service.page_scripts["/after-push"] = shown
        program, window = self.start_on_launcher()
        g = window.geometry()
        roads.open_service_page(window, self.service, "/pushed")
        window.click(g.width // 2, g.height - 40)
        self.service.wait_report(event="shown", path="/after-push")
        # (the item, how many Downs reach it, where it goes)
        for name, downs, path in (("Orqaga", 1, "/pushed"), ("Oldinga", 2, "/after-push")):
            with self.subTest(name):
                self.assertIn((name, True),
                              self.menu_states_at(program, window, g.width // 2, g.height - 40))
                mark = self.service.mark()
                window.click(g.width // 2, g.height - 40, button=3)
                wait_until(lambda: accessible.menu_items(self.desktop, program.pid), 30,
                           "a context menu")
                window.x11.key(*(["Down"] * downs), "Return")
                self.service.wait_report(after=mark, event="shown", path=path)
        self.assertEqual(self.desktop.browser_urls(), [])


if __name__ == "__main__":
    unittest.main()
