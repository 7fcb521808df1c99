"""The program as a person using a screen reader, or the keyboard alone, meets it: Orca runs in
the session and its record of what it says is read back, beside a listener on the accessibility
bus. A refused code and an empty field are spoken at once, in Uzbek, and the field is marked
invalid and described by the message while it stands; a whole Tab cycle stops only on named,
working controls; the notice bar comes in order (Tab reaches its action first, F6 moves between
it and the page, Escape closes it and the focus goes back to the page); and at the smallest
window with larger text the message is brought into view."""
import unittest

from harness import DesktopTestCase, accessible, roads, wait_until
from harness import notice as notices
from harness.screen_reader import Events, ScreenReader, announced

BAD_CODE = "Uchrashuv kodi yoki Meet havolasini tekshiring."
EMPTY_PROMPT = "Uchrashuv kodi yoki havolasini kiriting."
NETWORK = "Xizmatga ulanib bo‘lmadi. Internet aloqasini tekshiring."
RETRY = "Qayta urinish"
CLOSE = "Yopish"
PAGE_BUTTONS = ["Uchrashuvga qo‘shilish", "Hisobga kirish",
                "Google yoki SSO bilan brauzerda kirish"]
MIN_WIDTH, MIN_HEIGHT = 460, 520


class ScreenReaderTest(DesktopTestCase):
    def start_with_reader(self, env=None):
        self.reader = ScreenReader(self.desktop)
        program, window = self.start_on_launcher(env=env)
        accessible.wait_launcher_ready(self.desktop, program.pid)
        self.events = Events(self.desktop, program.pid)
        self.addCleanup(self.events.close)
        return program, window

    def field(self, pid):
        return accessible.find(self.desktop, pid, "entry", accessible.LAUNCHER_FIELD)

    def assert_spoken_at_once(self, text, event_mark, speech_mark):
        self.events.wait(announced(text), after=event_mark, what=f"{text!r} announced")
        self.reader.wait_spoken(text, after=speech_mark)

    def test_a_refused_and_an_empty_code_are_spoken_and_tied_to_the_field(self):
        program, window = self.start_with_reader()
        roads.focus_launcher_field(window)
        events, speech = self.events.mark(), self.reader.mark()
        window.x11.type("ab")
        window.x11.key("Return")
        self.assert_spoken_at_once(BAD_CODE, events, speech)
        field = wait_until(lambda: (f := self.field(program.pid)) and f["description"] and f,
                           30, "the field described by the message")
        self.assertEqual((field["description"], field["invalid"], field["focused"]),
                         (BAD_CODE, True, True))

        # Typing ends the message, and with it the field's mark and description.
        window.x11.type("c")
        field = wait_until(lambda: (f := self.field(program.pid)) and not f["description"]
                           and f, 30, "the field's description gone")
        self.assertFalse(field["invalid"])

        events, speech = self.events.mark(), self.reader.mark()
        roads.replace_launcher_text(window, "")
        window.x11.key("Return")
        self.assert_spoken_at_once(EMPTY_PROMPT, events, speech)
        # The engine's own prompt under the field says the same, in Uzbek.
        self.events.wait(lambda e: e["type"] == "object:state-changed:showing"
                         and e["source"]["role"] == "label"
                         and e["source"]["name"] == EMPTY_PROMPT, after=events,
                         what="the engine's prompt in Uzbek")
        self.assertNotIn("Fill out this field", " ".join(self.reader.spoken()))

    def test_every_stop_of_a_tab_cycle_is_named(self):
        program, window = self.start_with_reader()
        window.activate()
        # The window's first focus, as the screen reader said it: the page by its name.
        self.reader.wait_spoken("VEQ Meet")
        mark = self.events.mark()
        stops = []
        # Around the page twice: every stop, the way back to the field included.
        for _ in range(2 * (len(PAGE_BUTTONS) + 2)):
            before = self.events.mark()
            window.x11.key("Tab")
            moved = wait_until(lambda: self.events.focus_moves(before), 30, "the focus to move")
            stops.extend(moved)
        names = [stop["name"] for stop in stops]
        for stop in stops:
            with self.subTest(stop=stop):
                self.assertTrue(stop["name"], "a stop without a name")
                self.assertIn("sensitive", stop["states"], "a stop a screen reader calls grayed")
        # The cycle holds the field and the page's three buttons, in the order of the page.
        first = names.index(accessible.LAUNCHER_FIELD)
        self.assertEqual(names[first:first + 4], [accessible.LAUNCHER_FIELD] + PAGE_BUTTONS)
        self.assertIn(accessible.LAUNCHER_FIELD, names[first + 4:])
        self.assertFalse([s for s in self.reader.spoken() if "grayed" in s])
        self.assertTrue(self.events.focus_moves(mark))

    def test_the_notice_bar_in_keyboard_order(self):
        self.service.refuse_connections()
        program, window = self.start_with_reader()
        roads.join_from_launcher(window, "123456789")
        shown = notices.wait_notice(self.desktop, program.pid)
        self.assertEqual((shown.name, shown.description, [b.name for b in shown.buttons]),
                         ("Ogohlantirish", NETWORK, [RETRY, CLOSE]))
        self.reader.wait_spoken(NETWORK)

        # From the page's last button, Tab reaches the bar's action, and stays there.
        roads.focus_launcher_field(window)
        for _ in PAGE_BUTTONS:
            window.x11.key("Tab")
        mark = self.events.mark()
        window.x11.key("Tab")
        self.events.wait(lambda e: e["source"]["name"] == RETRY and e["detail1"] == 1
                         and e["type"] == "object:state-changed:focused", after=mark,
                         what="the bar's action focused")
        wait_until(lambda: any(b.focused and b.name == RETRY
                               for b in notices.notice(self.desktop, program.pid).buttons),
                   30, "the focus to rest on the bar's action")
        self.assertNotIn(CLOSE, [s["name"] for s in self.events.focus_moves(mark)])

        # F6 to the page and back to the bar.
        mark = self.events.mark()
        window.x11.key("F6")
        moved = wait_until(lambda: self.events.focus_moves(mark), 30, "F6 to move the focus")
        self.assertNotIn(moved[-1]["name"], (RETRY, CLOSE))
        self.assertTrue(moved[-1]["name"])
        mark = self.events.mark()
        window.x11.key("F6")
        moved = wait_until(lambda: self.events.focus_moves(mark), 30, "F6 to move the focus back")
        self.assertEqual(moved[-1]["name"], RETRY)

        # Escape on the bar closes it; the focus goes back to the page, by its name.
        mark = self.events.mark()
        window.x11.key("Escape")
        notices.wait_no_notice(self.desktop, program.pid)
        moved = wait_until(lambda: self.events.focus_moves(mark), 30, "the focus back")
        self.assertEqual((moved[-1]["name"], "sensitive" in moved[-1]["states"]),
                         ("VEQ Meet", True))

    def test_the_message_is_brought_into_view_with_larger_text(self):
        program, window = self.start_with_reader(env=dict(self.desktop.env, GDK_DPI_SCALE="1.5"))
        window.resize(MIN_WIDTH, MIN_HEIGHT)
        window.wait_size(MIN_WIDTH, MIN_HEIGHT)
        roads.focus_launcher_field(window)
        window.x11.type("ab")
        window.x11.key("Return")
        self.reader.wait_spoken(BAD_CODE)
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
