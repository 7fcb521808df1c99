"""The service misbehaving: slow, failing, dropping connections, or showing a certificate that
is not valid for its name. The program keeps running and keeps its window, loads nothing
else, gives the service's pages no native operation, and never accepts the bad certificate;
where a page cannot be loaded the launcher says so (test_load_errors has each failure)."""
import ssl
import threading
import unittest
import urllib.parse

from harness import DesktopTestCase, config, roads, wait_until
from harness import notice as notices
from harness.engines import WARMS_CONNECTIONS
from harness.pages import SERVICE_BACKGROUND

CANNOT_CONNECT = "Xizmatga ulanib bo‘lmadi. Internet aloqasini tekshiring."
CERTIFICATE_REFUSED = "Xizmatning xavfsiz ulanishini tekshirib bo‘lmadi."
NOT_IN_TIME = "Xizmat o‘z vaqtida javob bermadi."

# How long the slow service takes to answer.
SLOW_SECONDS = 10

# A page served with a failure status that still tries the shell's command.
FAILING_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Failure</title>
<script>
function report(data) {
  fetch('/__report', {method: 'POST', body: JSON.stringify(data),
                      headers: {'Content-Type': 'application/json'}});
}
report({event: 'load', page: 'failure', href: location.href, bridgeType: typeof veqBridge});
if (typeof veqBridge !== 'undefined') {
  veqBridge.invoke('open_meet', {action: 'join', value: 'abc-defg-hij'}).then(
    function (v) { report({event: 'bridge', page: 'failure', outcome: 'resolved', value: String(v)}); },
    function (e) { report({event: 'bridge', page: 'failure', outcome: 'rejected', value: String(e)}); });
}
</script></head><body><h1>500</h1></body></html>"""


def connect_query(code):
    return "next=" + urllib.parse.quote(f"/meeting/{code}?join=1", safe="")


class ServiceFaultTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.desktop.install_program_integration()
        self.program, self.window = self.start_on_launcher()
        self._respond = self.service._respond
        self.release_slow = threading.Event()
        self.addCleanup(self.release_slow.set)

    def fault(self, kind, only=None):
        """From now on every /desktop/connect request (or only those whose next names `only`)
        gets this fault."""
        normal = self._respond

        def respond(path, params):
            if path != "/desktop/connect" or kind is None:
                return normal(path, params)
            if only is not None and only not in params.get("next", [""])[0]:
                return normal(path, params)
            if kind == "slow":
                self.release_slow.wait(SLOW_SECONDS)
                return normal(path, params)
            if kind == "failing":
                return 500, FAILING_PAGE, ()
            # Raising in the handler makes the server drop the connection without a reply.
            raise ConnectionAbortedError("the service drops the connection")
        self.service._respond = respond

    def wait_notice(self, *texts):
        """Waits for a notice with one of the texts; returns its text."""
        def shown():
            notice = notices.notice(self.desktop, self.program.pid)
            return notice and len(notice.texts) == 1 and notice.texts[0] in texts and notice.texts[0]
        return wait_until(shown, 60, f"a notice of {texts}")

    def sign_in(self, code):
        """A sign-in link, which sends the window to the connect page from any non-meeting page."""
        mark = self.service.mark()
        roads.open_link(self.desktop, f"veqmeet://signin/{code}")
        return mark

    def assert_still_working(self, mark):
        self.assertTrue(self.program.running(), self.program.stderr())
        self.assertTrue(self.window.is_viewable())
        self.assertEqual(self.desktop.browser_urls(), [])
        # Nothing was requested but the connect page and the failure page's own report.
        others = [str(e) for e in self.service.entries()[mark:]
                  if e.kind == "request" and e.path not in ("/desktop/connect", "/favicon.ico",
                                                            "/__report")]
        self.assertEqual(others, [])

    def recover(self, code, keep_fault=False):
        """With the service well again (or the fault kept to what it names), the next link
        loads normally."""
        if not keep_fault:
            self.fault(None)
        mark = self.sign_in(code)
        report = self.service.wait_report(after=mark, page="connect", event="load",
                                          href=lambda h: connect_query(code) in h)
        self.assertEqual(report.data["bridgeType"], "object")
        return mark

    def test_slow_failing_and_dropping_service(self):
        with self.subTest("slow"):
            self.fault("slow")
            mark = self.sign_in("slow-room")
            self.service.wait_request(after=mark, path="/desktop/connect")
            # While the page is pending the window still answers: a link brings it back.
            self.window.minimize()
            self.window.wait_unmapped()
            roads.open_link(self.desktop, "veqmeet://open")
            self.window.wait_viewable()
            report = self.service.wait_report(after=mark, page="connect", event="load",
                                              timeout=SLOW_SECONDS + 60)
            self.assertIn(connect_query("slow-room"), report.data["href"])
            self.assert_still_working(mark)

        with self.subTest("failing"):
            self.fault("failing")
            mark = self.sign_in("failing-room")
            outcome = self.service.wait_report(after=mark, page="failure", event="bridge")
            self.assertEqual((outcome.data["outcome"], outcome.data["value"]),
                             ("rejected", "Command open_meet not allowed by ACL"))
            self.assertEqual(self.service.requests(after=mark, path=lambda p: p.startswith("/meeting/")), [])
            self.assert_still_working(mark)
            self.recover("after-failing")

        with self.subTest("dropping"):
            # That room's page is dropped every time it is asked for: a client may send a
            # request again when its connection closed unanswered, and no try may ever load.
            self.fault("dropping", only="dropped-room")
            mark = self.sign_in("dropped-room")
            self.service.wait_request(after=mark, path="/desktop/connect")
            # The engine tries again a few times, then gives up: the window stays on the
            # launcher, which says so. A link that comes while it is still trying can be lost in
            # the engine's network process; the program has passed it on.
            self.wait_notice(CANNOT_CONNECT)
            roads.wait_launcher(self.window)
            self.assertIsNone(self.window.find_colour(SERVICE_BACKGROUND))
            # Links are handled in order: once the next page loads, the dropped one is over.
            after = self.recover("after-dropping", keep_fault=True)
            self.assertEqual(self.service.reports(after=mark, page="connect",
                                                  href=lambda h: "dropped-room" in h), [])
            self.assert_still_working(mark)
            self.assertTrue(after > mark)

    def test_a_certificate_for_another_name_is_never_accepted(self):
        # The service answers with the certificate of another host, signed by the trusted CA:
        # valid in every way but the name.
        cert, key = self.desktop.world.credentials[config.FOREIGN_HOST]
        foreign = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        foreign.load_cert_chain(cert, key)
        listener = next(s for s in self.service._servers if s.server_port == 443)
        context = listener.socket.context
        normal_pick = context.sni_callback

        shown = []  # each time the engine was shown the certificate

        def wrong_name(sock, server_name, ctx):
            sock.context = foreign
            if server_name == config.MEET_HOST:
                shown.append(server_name)
        context.sni_callback = wrong_name
        self.addCleanup(setattr, context, "sni_callback", normal_pick)
        # The launcher warms a connection to the service as soon as it shows; a copy started
        # before the swap would carry the sign-in over that one, made with the right name. This
        # copy's warm-up is refused too, so the sign-in needs a handshake of its own. (An engine
        # that warms no connection makes that handshake anyway.)
        self.program.stop()
        self.program, self.window = self.start_on_launcher()
        if WARMS_CONNECTIONS:
            wait_until(lambda: shown, 60, "the launcher's warm-up to be shown the certificate")
        before = len(shown)

        mark = self.sign_in("bad-cert-room")
        # The engine reaches the service and is shown the certificate; it then goes no further
        # (the launcher says so), which the recovery below proves in order. Where the engine's
        # network process gives up on that connection instead of failing it for its certificate
        # (it does so at times after the warm-up above), the load ends as not answered in time.
        wait_until(lambda: len(shown) > before, 60, "the sign-in to be shown the certificate")
        self.wait_notice(CERTIFICATE_REFUSED, NOT_IN_TIME)
        roads.wait_launcher(self.window)
        self.assertTrue(self.program.running(), self.program.stderr())
        self.assertTrue(self.window.is_viewable())

        context.sni_callback = normal_pick
        self.recover("after-bad-cert")
        # Nothing of the page behind the bad certificate ever ran or was even asked for.
        self.assertEqual(self.service.requests(after=mark, query=lambda q: "bad-cert-room" in q), [])
        self.assertEqual(self.service.reports(after=mark, href=lambda h: "bad-cert-room" in (h or "")), [])
        self.assert_still_working(mark)


if __name__ == "__main__":
    unittest.main()
