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

from harness import DesktopTestCase, accessible, config, engines, roads, wait_until
from harness import notice as notices
from harness.a11y_listener import Events, announced

BAD_CODE = "Uchrashuv kodi yoki Meet havolasini tekshiring."
EMPTY_PROMPT = "Uchrashuv kodi yoki havolasini kiriting."
MEDIA = "Bu kompyuterda video aloqa ilova ichida ishlamaydi."
TO_BROWSER = "Uchrashuvni brauzerda ochish"
NETWORK = "Xizmatga ulanib bo‘lmadi. Internet aloqasini tekshiring."
RETRY = "Qayta urinish"
CLOSE = "Yopish"
LAST_BUTTON = "Google yoki SSO bilan brauzerda kirish"
MIN_WIDTH, MIN_HEIGHT = 460, 520


# Qt 6.4's accessibility states have no invalid entry, so its bridge cannot carry the field's
# mark; the description above still tells what is wrong.
CARRIES_INVALID = config.ENGINE != "qt"


def described_by(field):
    """What a screen reader reads as the field's description: the targets of its described-by
    relation on WebKitGTK; Qt WebEngine passes no relation of the page's, only the description
    the engine made of them."""
    if config.ENGINE == "qt":
        return [field["description"]] if field["description"] else []
    return field["described_by"]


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
        self.assertIn(first["role"], accessible.FIELD_ROLES)
        self.assertEqual(first["name"], accessible.LAUNCHER_FIELD)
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
        self.assertIn(cycle[-1]["role"], accessible.FIELD_ROLES)
        self.assertGreaterEqual(len(cycle), 4, cycle)  # the field and the three buttons

        # The context menu, opened and closed from the keyboard, gives the focus back.
        mark = self.events.mark()
        self.window.x11.key("shift+F10")
        wait_until(lambda: accessible.menu_items(self.desktop, program.pid), 30, "the menu")
        self.window.x11.key("Escape")
        wait_until(lambda: accessible.menu_items(self.desktop, program.pid) is None, 30,
                   "the menu closed")
        back = wait_until(lambda: [s for s in self.events.focus_moves(mark)
                                   if s["role"] not in (*accessible.MENU_ROLES, "menu item")], 30,
                          "the focus back from the menu")
        self.assert_named_stops(back)
        self.assertIn(back[-1]["role"], accessible.FIELD_ROLES)

        # Shift+Tab the other way round, from the field to the page's last control.
        stops = self.next_focus("shift+Tab")
        self.assert_named_stops(stops)
        # (Chromium's names keep the space before the button's hidden arrow.)
        self.assertEqual(stops[0]["name"].strip(), LAST_BUTTON)
        # Nowhere, from the start, a nameless stop (the popup menu itself aside: it is spoken
        # as a menu, and its items by their names).
        self.assert_named_stops([s for s in self.events.focus_moves(0)
                                 if s["role"] not in accessible.MENU_ROLES])

    def test_an_empty_and_a_refused_code_are_spoken_and_tied_to_the_field(self):
        program, window = self.start_listening()
        roads.focus_launcher_field(window)
        events = self.events.mark()
        window.x11.key("Return")
        self.assert_announced(EMPTY_PROMPT, events)
        # The engine's own prompt under the field says the same, in Uzbek: WebKitGTK's appears
        # as a label; Chromium's is an alert of the document, which Qt WebEngine puts in the tree
        # without an event of its own (the announcement above is what is spoken).
        if config.ENGINE == "qt":
            wait_until(lambda: accessible.find(self.desktop, program.pid, "alert", EMPTY_PROMPT),
                       30, "the engine's prompt in Uzbek")
        else:
            self.events.wait(lambda e: e["type"] == "object:state-changed:showing"
                             and e["source"]["role"] == "label"
                             and e["source"]["name"] == EMPTY_PROMPT, after=events,
                             what="the engine's prompt in Uzbek")

        events = self.events.mark()
        window.x11.type("ab")
        window.x11.key("Return")
        self.assert_announced(BAD_CODE, events)
        field = wait_until(lambda: (f := self.field(program.pid)) and described_by(f) and f,
                           30, "the field described by the message")
        self.assertEqual((described_by(field), field["focused"]), ([BAD_CODE], True))
        if CARRIES_INVALID:
            self.assertTrue(field["invalid"])

        # Typing ends the message, and with it the field's mark and description.
        window.x11.type("c")
        field = wait_until(lambda: (f := self.field(program.pid)) and not described_by(f)
                           and f, 30, "the field's description gone")
        self.assertFalse(field["invalid"])

    def test_the_notice_bar_in_keyboard_order(self):
        program, self.window = self.start_listening()
        window = self.window
        if engines.HAS_WEBRTC:
            # A room on this engine shows no notice: a join the service does not answer gives
            # the failed load's bar above the launcher.
            self.service.refuse_connections()
            text, action = NETWORK, RETRY
        else:
            # A room on this engine (no WebRTC) shows the notice bar above the page.
            text, action = MEDIA, TO_BROWSER
        roads.join_from_launcher(window, "123456789")
        shown = notices.wait_notice(self.desktop, program.pid)
        self.assertEqual((shown.name, shown.description, [b.name for b in shown.buttons]),
                         ("Ogohlantirish", text, [action, CLOSE]))

        # Tab out of the page reaches the bar's action, and stays there.
        window.activate()
        if engines.HAS_WEBRTC:
            # The launcher under this bar has controls: Tab through them; the first stop past
            # them is the bar's.
            for _ in range(8):
                mark = self.events.mark()
                if self.next_focus("Tab")[-1]["name"] in (action, CLOSE):
                    break
        else:
            g = window.geometry()
            window.click(g.width // 2, g.height - 40)
            mark = self.events.mark()
            window.x11.key("Tab")
        self.events.wait(lambda e: e["source"]["name"] == action and e["detail1"] == 1
                         and e["type"] == "object:state-changed:focused", after=mark,
                         what="the bar's action focused")
        wait_until(lambda: any(b.focused and b.name == action
                               for b in notices.notice(self.desktop, program.pid).buttons),
                   30, "the focus to rest on the bar's action")
        self.assertNotIn(CLOSE, [s["name"] for s in self.events.focus_moves(mark)])

        # F6 to the page and back to the bar.
        mark = self.events.mark()
        window.x11.key("F6")
        moved = wait_until(lambda: self.events.focus_moves(mark), 30, "F6 to move the focus")
        self.assertNotIn(moved[-1]["name"], (action, CLOSE))
        mark = self.events.mark()
        window.x11.key("F6")
        moved = wait_until(lambda: self.events.focus_moves(mark), 30, "F6 to move the focus back")
        self.assertEqual(moved[-1]["name"], action)

        # Escape on the bar closes it, and the focus goes back to the page.
        mark = self.events.mark()
        window.x11.key("Escape")
        notices.wait_no_notice(self.desktop, program.pid)
        moved = wait_until(lambda: self.events.focus_moves(mark), 30, "the focus back")
        self.assertNotIn(moved[-1]["name"], (action, CLOSE))

    def test_the_message_is_brought_into_view_with_larger_text(self):
        # Text at 1.5 as each toolkit gives it: GTK scales the text alone; Qt scales the whole
        # window with it, so its smallest size grows by as much.
        if config.ENGINE == "qt":
            larger, scale = {"QT_SCALE_FACTOR": "1.5"}, 1.5
        else:
            larger, scale = {"GDK_DPI_SCALE": "1.5"}, 1
        program, window = self.start_listening(env=dict(self.desktop.env, **larger))
        width, height = round(MIN_WIDTH * scale), round(MIN_HEIGHT * scale)
        window.resize(width, height)
        window.wait_size(width, height)
        # The first focus is in the code field (the first test), and a resize keeps it there; a
        # click could land on a control at this size.
        wait_until(lambda: (f := self.field(program.pid)) and f["focused"], 30,
                   "the code field focused")
        window.activate()
        mark = self.events.mark()
        window.x11.type("ab")
        window.x11.key("Return")
        self.assert_announced(BAD_CODE, mark)
        g = window.geometry()
        top, bottom = g.y, g.y + g.height
        if config.ENGINE == "qt":
            # Qt's bridge gives places in its own pixels, scaled with the window: the view's
            # document is the part on show, in the same pixels.
            page = accessible.find(self.desktop, program.pid, "document web", "VEQ Meet")
            top, bottom = page["extents"][1], page["extents"][1] + page["extents"][3]
        # The status line: a status bar on WebKitGTK; through Qt, Chromium's node is the label
        # with the message.
        status_node = ("label", BAD_CODE) if config.ENGINE == "qt" else ("status bar", "")

        def status_in_view():
            status = accessible.find(self.desktop, program.pid, *status_node)
            if not status or not status["extents"]:
                return None
            x, y, width, height = status["extents"]
            return height > 0 and top <= y and y + height <= bottom and status

        wait_until(status_in_view, 30, "the status line inside the window")
        self.assertTrue(roads.launcher_failure_shown(window))


if __name__ == "__main__":
    unittest.main()
