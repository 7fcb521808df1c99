"""Where the web view may go: the launcher and the service; new windows never; the
service's authorization page in the default browser instead; no command for service pages."""
import json
import unittest
import urllib.parse

from harness import DesktopTestCase, accessible, config, engines, roads, wait_until

MEET = f"https://{config.MEET_HOST}"
AUTHORIZE = f"{MEET}/desktop/authorize?client=desktop&state=s1#frag"

# (target of a top-level navigation from a service page, whether it loads)
TARGETS = [
    (f"{MEET}/dashboard", True),
    (AUTHORIZE, False),                      # handed to the default browser instead
    (f"{MEET}/desktop/authorizes", True),    # another page
    (f"http://{config.MEET_HOST}/desktop/authorize", False),
    (f"{MEET}:{config.ALT_TLS_PORT}/dashboard", False),
    (f"https://user@{config.MEET_HOST}/dashboard?user", False),
    (f"https://{config.FOREIGN_HOST}/meeting/abc-defg-hij", False),
    ("data:text/html,<p>data</p>", False),
    ("about:blank", False),
]

# Spellings of the authorization page that some common server routes to it: repeated slashes
# merged (nginx, Python's http.server), a trailing slash, dot or space dropped (Windows names),
# ";" parameters (servlet containers), any case (IIS), "%2F" decoded.
SPELLINGS = [
    f"{MEET}//desktop/authorize?state=s4#frag",
    f"{MEET}/desktop//authorize",
    f"{MEET}/desktop/authorize/",
    f"{MEET}/desktop/authorize.",
    f"{MEET}/desktop/authorize%20",
    f"{MEET}/desktop/authorize;x=1",
    f"{MEET}/DESKTOP/authorize",
    f"{MEET}/desktop/Authorize",
    f"{MEET}/desktop%2Fauthorize",
]


def _authorization_requests(service):
    """Requests the service received for any spelling of the authorization page."""
    return [e.url for e in service.requests()
            if "authoriz" in urllib.parse.unquote(e.path).lower()]


# How long a page whose navigation should be refused waits before it moves on. The decision
# comes before any request is made, so a wrongly allowed target is requested well within it;
# the test itself waits on reports, never on this.
REFUSAL_GRACE_MS = 1500


def _request_for(service, url):
    parts = urllib.parse.urlsplit(url)
    if parts.scheme not in ("http", "https"):
        return []
    port = parts.port or {"https": 443, "http": 80}[parts.scheme]
    return service.requests(scheme=parts.scheme, port=port, host=parts.hostname,
                            path=parts.path or "/", query=parts.query)


class NavigationTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.program = self.desktop.start_program()
        self.window = self.program.wait_window()

    def test_top_level_navigations_from_a_service_page(self):
        # A chain of pages /nav/0, /nav/1, ...: each tries its target, and either the target
        # loads (and moves on to the next step) or the page stays and moves on itself.
        for step, (target, loads) in enumerate(TARGETS):
            nxt = json.dumps(f"/nav/{step + 1}")
            if loads:
                # No way on but through the target: a refused one stalls the chain.
                self.service.page_scripts[f"/nav/{step}"] = f"location.href = {json.dumps(target)};"
                self.service.page_scripts[urllib.parse.urlsplit(target).path] = \
                    f"location.href = {nxt};"
            else:
                self.service.page_scripts[f"/nav/{step}"] = f"""
location.href = {json.dumps(target)};
setTimeout(function () {{ veqReport({{event: 'stayed', step: {step}}});
                          location.href = {nxt}; }}, {REFUSAL_GRACE_MS});"""
        roads.open_service_page(self.window, self.service, "/nav/0")
        self.service.wait_report(page="generic", href=f"{MEET}/nav/{len(TARGETS)}", timeout=120)

        for step, (target, loads) in enumerate(TARGETS):
            with self.subTest(target=target):
                stayed = self.service.reports(event="stayed", step=step)
                if loads:
                    self.assertTrue(_request_for(self.service, target), "not loaded")
                else:
                    self.assertEqual(_request_for(self.service, target), [])
                    self.assertTrue(stayed, "the page did not stay")
        self.assertEqual(self.desktop.browser_urls(), [AUTHORIZE])

    def test_frames_navigating_to_the_authorization_page_open_nothing(self):
        # Added while the page loads, so its load event waits for the three; then the page
        # navigates there itself.
        self.service.page_scripts["/auth-frames"] = """
for (var i = 0; i < 3; i++) {
  var frame = document.createElement('iframe');
  frame.src = '/desktop/authorize?frame=' + i;
  document.body.appendChild(frame);
}
addEventListener('load', function () {
  veqReport({event: 'frames-settled'});
  location.href = %s;
});
""" % json.dumps(AUTHORIZE)
        roads.open_service_page(self.window, self.service, "/auth-frames")
        self.service.wait_report(event="frames-settled")
        # Then the page's own navigation there: the one thing the browser receives.
        self.desktop.wait_browser_url(AUTHORIZE)
        self.assertEqual(self.desktop.browser_urls(), [AUTHORIZE])
        self.assertEqual(self.service.requests(path="/desktop/authorize"), [])

    def test_the_authorization_page_spelled_with_escapes_is_handed_off_like_the_page(self):
        # The engine sends each of these to the service as /desktop/authorize.
        spellings = [f"{MEET}/desktop/%61uthorize?state=s2#frag",
                     f"{MEET}/%64esktop/authoriz%65?state=s3"]
        # Frames of each spelling first, then the page itself to each, over a second apart
        # (the browser is opened at most once a second).
        self.service.page_scripts["/auth-spellings"] = """
var spellings = %s;
spellings.forEach(function (address) {
  var frame = document.createElement('iframe');
  frame.src = address.replace('?', '?frame=1&');
  document.body.appendChild(frame);
});
addEventListener('load', function () {
  veqReport({event: 'frames-settled'});
  location.href = spellings[0];
  setTimeout(function () { location.href = spellings[1]; }, 1500);
});
""" % json.dumps(spellings)
        roads.open_service_page(self.window, self.service, "/auth-spellings")
        self.service.wait_report(event="frames-settled")
        handed_off = [engines.as_handed_off(spelling) for spelling in spellings]
        self.desktop.wait_browser_url(handed_off[1])
        self.assertEqual(self.desktop.browser_urls(), handed_off)
        self.assertEqual(self.service.requests(path="/desktop/authorize"), [])

    def test_every_spelling_of_the_authorization_page_goes_to_the_browser_from_the_page_alone(self):
        # Through a 302 of the service as well, the page's own navigation and its frames alike.
        redirected = [f"{MEET}//desktop/authorize?state=r1", f"{MEET}/Desktop/Authorize/"]
        targets = SPELLINGS + [f"{MEET}/redirect?to={urllib.parse.quote(r, safe='')}"
                               for r in redirected]
        # Frames of each first; then the page itself to each in turn, over a second apart
        # (the browser is opened at most once a second); then on to a page that reports.
        self.service.page_scripts["/auth-every"] = """
var targets = %s, n = 0;
targets.forEach(function (address) {
  var frame = document.createElement('iframe');
  frame.src = address;
  document.body.appendChild(frame);
});
addEventListener('load', function () {
  veqReport({event: 'frames-settled'});
  var timer = setInterval(function () {
    if (n === targets.length) {
      clearInterval(timer);
      location.href = '/dashboard?after=spellings';
      return;
    }
    location.href = targets[n++];
  }, 1500);
});
""" % json.dumps(targets)
        roads.open_service_page(self.window, self.service, "/auth-every")
        self.service.wait_report(event="frames-settled")
        self.service.wait_report(page="dashboard", href=f"{MEET}/dashboard?after=spellings",
                                 timeout=90)
        self.assertEqual(self.desktop.browser_urls(), SPELLINGS + redirected)
        self.assertEqual(_authorization_requests(self.service), [])

    def test_a_page_navigating_to_the_authorization_page_in_a_loop_opens_the_browser_once_a_second(self):
        self.service.page_scripts["/auth-loop"] = """
var start = Date.now(), n = 0;
var timer = setInterval(function () {
  var ms = Date.now() - start;
  if (ms > 3000) {
    clearInterval(timer);
    veqReport({event: 'loop-done', ms: ms, tries: n});
    location.href = '/dashboard?after=loop';
    return;
  }
  location.href = '/desktop/authorize?n=' + (n++);
}, 20);
"""
        roads.open_service_page(self.window, self.service, "/auth-loop")
        done = self.service.wait_report(event="loop-done")
        self.service.wait_request(path="/dashboard", query="after=loop")
        opened = self.desktop.browser_urls()
        self.assertGreater(done.data["tries"], 50)
        self.assertGreaterEqual(len(opened), 1, "the first navigation was not handed over")
        self.assertLessEqual(len(opened), done.data["ms"] // 1000 + 1, opened[:6])
        self.assertTrue(all(url.startswith(f"{MEET}/desktop/authorize?n=") for url in opened))
        self.assertEqual(self.service.requests(path="/desktop/authorize"), [])

    def test_an_address_too_long_to_read_is_not_loaded(self):
        # Longer than the program's parser reads (2^27 bytes), though the engine takes it.
        # Passing it between the engine's processes takes a while, so the page waits longer.
        target = f"https://{config.FOREIGN_HOST}/meeting/abc-defg-hij?q="
        self.service.page_scripts["/long"] = f"""
location.href = {json.dumps(target)} + 'a'.repeat(2 ** 27 + 16);
setTimeout(function () {{ veqReport({{event: 'stayed'}}); }}, 3 * {REFUSAL_GRACE_MS});"""
        roads.open_service_page(self.window, self.service, "/long")
        # Passing it on may hold the page's process long enough for the window to let the page
        # go as hung (loaded again, then the launcher); either way the address goes nowhere.
        wait_until(lambda: self.service.reports(event="stayed", href=f"{MEET}/long")
                   or accessible.launcher_ready(self.desktop, self.program.pid), 90,
                   "the page to stay, or to be let go")
        self.assertEqual(self.service.connections(host=config.FOREIGN_HOST), [])
        self.assertEqual(self.desktop.browser_urls(), [])

    def test_new_windows_are_refused(self):
        self.service.page_scripts["/popups"] = """
document.getElementById('open').addEventListener('click', function () {
  location.href = '/dashboard?after=popups';
});"""
        roads.open_service_page(self.window, self.service, "/popups")
        on_load = self.service.wait_report(event="window.open-on-load")
        self.assertFalse(on_load.data["gotWindow"])
        geometry = self.window.geometry()
        # Left half: a target=_blank link; right half: a button calling window.open.
        self.window.click(geometry.width // 4, geometry.height // 2)
        self.service.wait_report(event="blank-click")
        self.window.click(geometry.width * 3 // 4, geometry.height // 2)
        opened = self.service.wait_report(event="window.open")
        self.assertFalse(opened.data["gotWindow"])
        self.service.wait_request(path="/dashboard", query="after=popups")
        self.assertEqual(self.service.requests(path=lambda p: p.startswith("/meeting/popup")), [])
        self.assertEqual(self.desktop.browser_urls(), [])
        visible = self.desktop.x11.search("--all", "--onlyvisible", "--pid", str(self.program.pid))
        self.assertEqual(visible, [self.window.id])

    def test_service_pages_cannot_call_the_shells_command(self):
        roads.open_service_page(self.window, self.service, "/bridge")
        outcome = self.service.wait_report(event="bridge")
        self.assertEqual((outcome.data["outcome"], outcome.data["value"]),
                         ("rejected", "Command open_meet not allowed by ACL"))
        self.assertEqual(self.service.requests(path="/meeting/abc-defg-hij"), [])


if __name__ == "__main__":
    unittest.main()
