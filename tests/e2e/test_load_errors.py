"""A page of the service that cannot be loaded: the name does not resolve, the connection is
refused, reset or never answered, the certificate is refused. The window goes back to the
launcher (never the engine's own error page) with a notice in Uzbek that says what happened and
offers "Qayta urinish", which loads the same address again once the service is back. A load
that a newer navigation replaces shows nothing."""
import threading
import unittest

from harness import DesktopTestCase, config, roads, wait_until
from harness import accessible, engines, namespace
from harness import notice as notices
from harness.pages import SERVICE_BACKGROUND

NETWORK = "Xizmatga ulanib bo‘lmadi. Internet aloqasini tekshiring."
TIMEOUT = "Xizmat o‘z vaqtida javob bermadi."
CERTIFICATE = "Xizmatning xavfsiz ulanishini tekshirib bo‘lmadi."
OTHER = "Xizmat sahifasini ochib bo‘lmadi."
RETRY = "Qayta urinish"
CLOSE = "Yopish"
MEDIA = "Bu kompyuterda video aloqa ilova ichida ishlamaydi."
MIN_WIDTH, MIN_HEIGHT = 460, 520


class Fault:
    """One way the service cannot be reached: arranged before the program starts (its network
    process would otherwise carry the load past the fault on what it kept: an address looked
    up, a connection, a TLS session to resume), and undone."""

    def __init__(self, name, text, arrange, undo):
        self.name, self.text, self.arrange, self.undo = name, text, arrange, undo


def _set(attribute, value):
    return lambda test: setattr(test.service, attribute, value)


FAULTS = [
    Fault("name not resolved", NETWORK,
          lambda test: test.desktop.world.resolve(config.FOREIGN_HOST),
          lambda test: test.desktop.world.resolve(*namespace.SERVICE_NAMES)),
    Fault("connection refused", NETWORK,
          lambda test: test.service.refuse_connections(),
          lambda test: test.service.serve_again()),
    Fault("connection reset", NETWORK,
          _set("connection_fault", "reset"), _set("connection_fault", None)),
    Fault("no answer", TIMEOUT,
          _set("connection_fault", "stall"),
          lambda test: (_set("connection_fault", None)(test), test.service.close_stalled())),
    Fault("certificate refused", CERTIFICATE,
          _set("untrusted_certificate", True), _set("untrusted_certificate", False)),
]


class LoadErrorTest(DesktopTestCase):
    tray_host = True

    def setUp(self):
        super().setUp()
        # Whatever a test did to the world is undone for the next.
        self.addCleanup(self.desktop.world.resolve, *namespace.SERVICE_NAMES)

    def wait_problem(self, program, text):
        def problem():
            shown = notices.notice(self.desktop, program.pid)
            return shown if shown and shown.texts != [MEDIA] else None
        shown = wait_until(problem, 60, f"the notice {text!r}")
        self.assertEqual((shown.name, shown.texts, [b.name for b in shown.buttons]),
                         ("Ogohlantirish", [text], [RETRY, CLOSE]))
        return shown

    def press_retry(self, program, window):
        window.click(window.geometry().width // 10, window.geometry().height // 2)
        notices.tab_to_button(self.desktop, window, program.pid, RETRY)
        window.x11.key("space")

    def test_each_failure_says_what_happened_and_the_retry_loads_the_page(self):
        room = roads.room_address("abc-defg-hij")[0]
        for fault in FAULTS:
            with self.subTest(fault.name):
                fault.arrange(self)
                program, window = self.start_on_launcher()
                try:
                    mark = self.service.mark()
                    roads.join_from_launcher(window, "abc-defg-hij")
                    self.wait_problem(program, fault.text)
                    # The launcher, alive, as it was: no page of the service was ever shown.
                    self.assertTrue(accessible.launcher_ready(self.desktop, program.pid))
                    self.assertEqual(self.service.reports(after=mark), [])
                    if fault.name == "certificate refused":
                        self.assertEqual(self.service.requests(after=mark), [])

                    fault.undo(self)
                    again = self.service.mark()
                    self.press_retry(program, window)
                    self.service.wait_report(after=again, event="load", page="meeting",
                                             href=lambda href: room in href)
                    # The room's own notice takes the problem's place; an engine with WebRTC
                    # has none for the room, and the problem's goes as the room shows.
                    room_texts = None if engines.HAS_WEBRTC else [MEDIA]
                    wait_until(lambda: getattr(notices.notice(self.desktop, program.pid),
                                               "texts", None) == room_texts,
                               45, "the room's notice in the problem's place")
                finally:
                    fault.undo(self)
                    program.stop()

    def hold_sign_in(self, word):
        """The service holds back the connect page of sign-ins whose next room has the word,
        until the event returned is set."""
        released = threading.Event()
        self.addCleanup(released.set)
        normal = self.service._respond

        def respond(path, params):
            if path == "/desktop/connect" and word in params.get("next", [""])[0]:
                released.wait(120)
            return normal(path, params)
        self.service._respond = respond
        return released

    def test_from_a_service_page_a_replaced_load_shows_nothing_a_failed_one_the_launcher(self):
        self.desktop.install_program_integration()
        held = self.hold_sign_in("held")
        program, window = self.start_on_launcher()
        # A load that a newer one replaces shows nothing.
        roads.open_link(self.desktop, "veqmeet://signin/held-room")
        self.service.wait_request(path="/desktop/connect", query=lambda q: "held" in q)
        mark = self.service.mark()
        roads.open_link(self.desktop, "veqmeet://signin")
        self.service.wait_report(after=mark, event="load", page="connect")
        window.wait_colour(SERVICE_BACKGROUND)
        self.assertIsNone(notices.notice(self.desktop, program.pid))
        held.set()

        # Refused: what the network process kept from before cannot carry a new connection.
        self.service.refuse_connections()
        self.addCleanup(self.service.serve_again)
        roads.open_link(self.desktop, "veqmeet://signin/abc-defg-hij")
        shown = self.wait_problem(program, NETWORK)
        roads.wait_launcher(window)
        accessible.wait_launcher_ready(self.desktop, program.pid)
        self.assertIsNone(window.find_colour(SERVICE_BACKGROUND))
        notices.assert_fits(self, window, shown)
        self.screenshot("notice-default-width")
        window.resize(MIN_WIDTH, MIN_HEIGHT)
        window.wait_size(MIN_WIDTH, MIN_HEIGHT)
        notices.assert_fits(self, window, notices.wait_laid_out(self.desktop, window, program.pid))
        self.screenshot("notice-minimum-width")

        # On the launcher a close hides the window into the tray.
        self.desktop.tray.wait_item()
        window.close()
        window.wait_unmapped()
        self.assertTrue(program.running(), program.stderr())

    def redirect(self, path, target):
        """The service answers path with a redirect to target from now on."""
        normal = self.service._respond

        def respond(asked, params):
            if asked == path:
                return 302, b"", (("Location", target),)
            return normal(asked, params)
        self.service._respond = respond
        self.addCleanup(setattr, self.service, "_respond", normal)

    def test_a_redirect_to_a_page_the_window_never_shows_is_a_failed_load(self):
        # A join from the launcher, and a room whose page moves on to the redirected one.
        cases = [("data:text/html,<p>elsewhere</p>", "abc-defg-hij"),
                 ("about:blank", "abc-defg-hij"),
                 ("data:text/html,<p>elsewhere</p>", "road-in")]
        self.service.page_scripts["/meeting/road-in"] = (
            "setTimeout(function () { location.assign('/meeting/abc-defg-hij'); }, 300);")
        for target, code in cases:
            with self.subTest(target=target, join=code):
                program, window = self.start_on_launcher()
                try:
                    self.redirect("/meeting/abc-defg-hij", target)
                    roads.join_from_launcher(window, code)
                    self.wait_problem(program, OTHER)
                    roads.wait_launcher(window)
                    accessible.wait_launcher_ready(self.desktop, program.pid)
                finally:
                    program.stop()


if __name__ == "__main__":
    unittest.main()
