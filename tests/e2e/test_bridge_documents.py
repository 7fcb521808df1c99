"""A bridge call is judged by the document that made it: a service page leaving for the
launcher cannot pass its last calls off as the launcher's."""
import json
import unittest

from harness import DesktopTestCase, config, roads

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


if __name__ == "__main__":
    unittest.main()
