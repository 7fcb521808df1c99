"""A bridge call is judged by the document that made it: a service page leaving for the
launcher cannot pass its last calls off as the launcher's; events reach the document that
subscribed to them."""
import json
import unittest

from harness import DesktopTestCase, config, inspector, roads, wait_until

MEET = f"https://{config.MEET_HOST}"
LAUNCHER = "veqapp://localhost/"

# The ways a service page goes back to the launcher.
WAYS = [
    "history.back()",
    f"location.replace({json.dumps(LAUNCHER)})",
    f"location.href = {json.dumps(LAUNCHER)}",
]
# Rounds of each way; without the mend about half of the departures let a call through.
ROUNDS = 4

# Every handler that runs while the page is left asks for a room in the default browser.
LEAVING = """
function ask(kind) {
  veqBridge.invoke('open_meet', {action: 'browser', value: '123456789'}).then(
    function () { veqReport({event: 'passed', kind: kind}); },
    function () {});
}
addEventListener('pagehide', function () { ask('pagehide'); });
addEventListener('unload', function () { ask('unload'); });
document.addEventListener('visibilitychange', function () { ask('visibilitychange'); });
var way = %s[Number(new URLSearchParams(location.search).get('way'))];
setTimeout(function () { veqReport({event: 'leaving'}); eval(way); }, 200);
""" % json.dumps(WAYS)


class LeavingPageTest(DesktopTestCase):
    def test_calls_made_while_a_service_page_is_left_pass_for_nothing(self):
        self.service.page_scripts["/leaving"] = LEAVING
        _, window = self.start_on_launcher()
        for round_ in range(ROUNDS):
            for way in range(len(WAYS)):
                # A room page that moves on to the leaving page; the code field may still hold
                # the last code when the launcher comes back from the engine's page cache.
                code = f"road-{round_}-{way}"
                self.service.page_scripts[f"/meeting/{code}"] = \
                    f"location.replace('/leaving?way={way}');"
                mark = self.service.mark()
                roads.press_launcher_button(window, code, 1)
                self.service.wait_report(after=mark, event="leaving")
                roads.wait_launcher(window)
        # The launcher's own browser button still works; it is the only thing the browser
        # ever received.
        control = f"{MEET}/meeting/abc-defg-hij?join=1"
        roads.press_launcher_button(window, "abc-defg-hij", 3)
        self.desktop.wait_browser_url(control)
        self.assertEqual(self.desktop.browser_urls(), [control])
        self.assertEqual(self.service.reports(event="passed"), [])


SUBSCRIBE = """(window.links = [], veqBridge.listen('deep-link://new-url',
                                          function (e) { window.links.push(e.payload); }))"""


class LauncherEventsTest(DesktopTestCase):
    """Links reach the launcher document that subscribed to them (through the engine's remote
    inspector, as the launcher itself does not subscribe)."""

    def setUp(self):
        super().setUp()
        self.desktop.install_program_integration()
        self.program, self.window, self.page = self.start_with_inspector()

    def links_heard(self, want):
        return wait_until(lambda: self.page.evaluate("window.links") == want, 30,
                          f"the launcher to hear {want}")

    def new_document_ready(self):
        try:  # while the document changes, the inspector may answer with an error
            return self.page.evaluate("window.links === undefined && document.readyState") \
                == "complete"
        except (RuntimeError, inspector.ScriptError):
            return False

    def test_a_new_document_hears_links_only_once_it_subscribed(self):
        self.page.evaluate(SUBSCRIBE)
        roads.open_link(self.desktop, "veqmeet://open/first")
        self.links_heard([["veqmeet://open/first"]])

        self.page.evaluate("(setTimeout(function () { location.reload(); }, 300), true)")
        wait_until(self.new_document_ready, 30, "a new launcher document")
        self.page.evaluate("(window.links = [], true)")
        roads.open_link(self.desktop, "veqmeet://open/second")
        # The program has the link (and has told its subscribers) before it answers with it.
        wait_until(lambda: self.page.evaluate("veqBridge.invoke('deep-link:get_current')")
                   == ["veqmeet://open/second"], 30, "the second link to arrive")
        self.page.evaluate(SUBSCRIBE)
        roads.open_link(self.desktop, "veqmeet://open/third")
        self.links_heard([["veqmeet://open/third"]])


if __name__ == "__main__":
    unittest.main()
