"""The program as a person using a screen reader, or the keyboard alone, meets it, read from
the accessibility bus by a listener registered as a screen reader registers. The focus starts
in the page's code field and every stop of a Tab cycle, and where the focus goes back after the
context menu, is a named control of the page, never the web view's own nameless container. A
refused code and
an empty field are told to screen readers at once, in Uzbek, and the field is marked
invalid and described by the message while it stands; the notice bar comes in order (Tab
reaches its action first, F6 moves between it and the page, Escape closes it and the focus goes
back to the page); and at the smallest window with larger text the message is brought into
view."""
import json
import unittest

from harness import DesktopTestCase, accessible, roads, wait_until
from harness import notice as notices
from harness.a11y_listener import Events, announced

BAD_CODE = "Uchrashuv kodi yoki Meet havolasini tekshiring."
EMPTY_PROMPT = "Uchrashuv kodi yoki havolasini kiriting."
MEDIA = "Bu kompyuterda video aloqa ilova ichida ishlamaydi."
TO_BROWSER = "Uchrashuvni brauzerda ochish"
CLOSE = "Yopish"
LAST_BUTTON = "Google yoki SSO bilan brauzerda kirish"
MIN_WIDTH, MIN_HEIGHT = 460, 520


class ScreenReaderTest(DesktopTestCase):
    def start_listening(self, env=None):
        program, window = self.start_on_launcher(env=env)
        accessible.wait_launcher_ready(self.desktop, program.pid)
        self.events = Events(self.desktop, program.pid)
        self.addCleanup(self.events.close)
        self.addCleanup(self.keep_record)
        return program, window

    def keep_record(self):
        """What the bus carried, kept with the test's artifacts."""
        (self.artifacts / "events.jsonl").write_text(
            "".join(json.dumps(e, ensure_ascii=False) + "\n" for e in self.events.since(0)))

    def field(self, pid):
        return accessible.find(self.desktop, pid, accessible.FIELD_ROLES, accessible.LAUNCHER_FIELD)

    def assert_announced(self, text, mark):
        self.events.wait(announced(text), after=mark, what=f"{text!r} announced")

    def assert_named_stops(self, stops):
        for stop in stops:
            self.assertTrue(stop["name"] and stop["role"] != "filler",
                            f"a nameless focus stop {stop} among {stops}")

    def next_focus(self, key):
        """Presses key; the accessibles that took the focus, once one has."""
        mark = self.events.mark()
        self.window.x11.key(key)
        return wait_until(lambda: self.events.focus_moves(mark), 30, f"{key} to move the focus")

    def test_the_focus_from_the_start_round_a_tab_cycle_and_after_the_menu(self):
        # Heard from the window's first moment.
        program = self.desktop.start_program()
        self.events = Events(self.desktop, program.pid)
        self.addCleanup(self.events.close)
        self.addCleanup(self.keep_record)
        self.window = program.wait_window()
        accessible.wait_launcher_ready(self.desktop, program.pid)
        first = self.events.wait(lambda e: e["type"] == "object:state-changed:focused"
                                 and e["detail1"] == 1, what="the first focus")[0]["source"]
        self.assertEqual((first["role"], first["name"]), ("entry", accessible.LAUNCHER_FIELD))
        # Screen readers announce the document the focus enters by its name: the page's title.
        self.assertIsNotNone(accessible.find(self.desktop, program.pid, "document web",
                                             "VEQ Meet"))

        # Tab goes round the page's controls and back into the field, every stop named.
        self.window.activate()
        cycle = []
        for _ in range(8):
            stops = self.next_focus("Tab")
            cycle += stops
            if stops[-1]["name"] == accessible.LAUNCHER_FIELD and len(cycle) > 1:
                break
        self.assert_named_stops(cycle)
        self.assertEqual(cycle[-1]["role"], "entry")
        self.assertGreaterEqual(len(cycle), 4, cycle)  # the field and the three buttons

        # The context menu, opened and closed from the keyboard, gives the focus back.
        mark = self.events.mark()
        self.window.x11.key("shift+F10")
        wait_until(lambda: accessible.menu_items(self.desktop, program.pid), 30, "the menu")
        self.window.x11.key("Escape")
        wait_until(lambda: accessible.menu_items(self.desktop, program.pid) is None, 30,
                   "the menu closed")
        back = wait_until(lambda: [s for s in self.events.focus_moves(mark)
                                   if s["role"] not in ("menu", "menu item")], 30,
                          "the focus back from the menu")
        self.assert_named_stops(back)
        self.assertEqual(back[-1]["role"], "entry")

        # Shift+Tab the other way round, from the field to the page's last control.
        stops = self.next_focus("shift+Tab")
        self.assert_named_stops(stops)
        self.assertEqual(stops[0]["name"], LAST_BUTTON)
        # Nowhere, from the start, a nameless stop (the popup menu itself aside: it is spoken
        # as a menu, and its items by their names).
        self.assert_named_stops([s for s in self.events.focus_moves(0) if s["role"] != "menu"])

    def test_an_empty_and_a_refused_code_are_spoken_and_tied_to_the_field(self):
        program, window = self.start_listening()
        roads.focus_launcher_field(window)
        events = self.events.mark()
        window.x11.key("Return")
        self.assert_announced(EMPTY_PROMPT, events)
        # The engine's own prompt under the field says the same, in Uzbek.
        self.events.wait(lambda e: e["type"] == "object:state-changed:showing"
                         and e["source"]["role"] == "label"
                         and e["source"]["name"] == EMPTY_PROMPT, after=events,
                         what="the engine's prompt in Uzbek")

        events = self.events.mark()
        window.x11.type("ab")
        window.x11.key("Return")
        self.assert_announced(BAD_CODE, events)
        field = wait_until(lambda: (f := self.field(program.pid)) and f["described_by"] and f,
                           30, "the field described by the message")
        self.assertEqual((field["described_by"], field["invalid"], field["focused"]),
                         ([BAD_CODE], True, True))

        # Typing ends the message, and with it the field's mark and description.
        window.x11.type("c")
        field = wait_until(lambda: (f := self.field(program.pid)) and not f["described_by"]
                           and f, 30, "the field's description gone")
        self.assertFalse(field["invalid"])

    def test_the_notice_bar_in_keyboard_order(self):
        # A room on this engine (no WebRTC) shows the notice bar above the page.
        program, window = self.start_listening()
        roads.join_from_launcher(window, "123456789")
        shown = notices.wait_notice(self.desktop, program.pid)
        self.assertEqual((shown.name, shown.description, [b.name for b in shown.buttons]),
                         ("Ogohlantirish", MEDIA, [TO_BROWSER, CLOSE]))

        # Tab out of the page reaches the bar's action, and stays there.
        window.activate()
        g = window.geometry()
        window.click(g.width // 2, g.height - 40)
        mark = self.events.mark()
        window.x11.key("Tab")
        self.events.wait(lambda e: e["source"]["name"] == TO_BROWSER and e["detail1"] == 1
                         and e["type"] == "object:state-changed:focused", after=mark,
                         what="the bar's action focused")
        wait_until(lambda: any(b.focused and b.name == TO_BROWSER
                               for b in notices.notice(self.desktop, program.pid).buttons),
                   30, "the focus to rest on the bar's action")
        self.assertNotIn(CLOSE, [s["name"] for s in self.events.focus_moves(mark)])

        # F6 to the page and back to the bar.
        mark = self.events.mark()
        window.x11.key("F6")
        moved = wait_until(lambda: self.events.focus_moves(mark), 30, "F6 to move the focus")
        self.assertNotIn(moved[-1]["name"], (TO_BROWSER, CLOSE))
        mark = self.events.mark()
        window.x11.key("F6")
        moved = wait_until(lambda: self.events.focus_moves(mark), 30, "F6 to move the focus back")
        self.assertEqual(moved[-1]["name"], TO_BROWSER)

        # Escape on the bar closes it, and the focus goes back to the page.
        mark = self.events.mark()
        window.x11.key("Escape")
        notices.wait_no_notice(self.desktop, program.pid)
        moved = wait_until(lambda: self.events.focus_moves(mark), 30, "the focus back")
        self.assertNotIn(moved[-1]["name"], (TO_BROWSER, CLOSE))

    def test_the_message_is_brought_into_view_with_larger_text(self):
        program, window = self.start_listening(env=dict(self.desktop.env, GDK_DPI_SCALE="1.5"))
        window.resize(MIN_WIDTH, MIN_HEIGHT)
        window.wait_size(MIN_WIDTH, MIN_HEIGHT)
        roads.focus_launcher_field(window)
        mark = self.events.mark()
        window.x11.type("ab")
        window.x11.key("Return")
        self.assert_announced(BAD_CODE, mark)
        g = window.geometry()

        def status_in_view():
            status = accessible.find(self.desktop, program.pid, "status bar", "")
            if not status or not status["extents"]:
                return None
            x, y, width, height = status["extents"]
            return height > 0 and g.y <= y and y + height <= g.y + g.height and status

        wait_until(status_in_view, 30, "the status line inside the window")
        self.assertTrue(roads.launcher_failure_shown(window))


if __name__ == "__main__":
    unittest.main()
