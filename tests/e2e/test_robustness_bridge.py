"""Hostile use of the page bridge from a service page, the engine's web-process sandbox, and
the session bus going away under a running program."""
import unittest

from harness import DesktopTestCase, TrayTestCase, config, roads, wait_until
from harness.engines import SETTLED_GROWTH_KIB, only_on
from harness.processes import WEB_PROCESS, descendants

ROUNDS = 6
CALLS_PER_ROUND = 3000

# Runs on /hostile?round=N: every call must be refused with the bridge's own rejection, naming
# the command as the page gave it; then the page reports and moves on to the next round.
HOSTILE = """
(async function () {
  var round = Number(new URLSearchParams(location.search).get('round'));
  var deep = {}; var cursor = deep;
  for (var i = 0; i < 2000; i++) { cursor.next = {}; cursor = cursor.next; }
  var huge = 'x'.repeat(4 * 1024 * 1024);
  var cases = [
    ['open_meet', {action: 'join', value: 'abc-defg-hij'}],
    ['open_meet', {action: huge, value: huge}],
    ['open_meet', deep],
    ['open_meet', 12], ['open_meet', 'text'], ['open_meet', null], ['open_meet', [1, 2]],
    ['open_meet', {action: 1, value: {}}],
    ['deep-link:get_current', {}], ['event:listen', {event: 'deep-link://new-url'}],
    ['no_such_command', {}], ['', {}], [huge, {}], ['__proto__', {}],
    ['caf\\u00e9', {}], ['\\ud800', {}],
  ];
  var results = [];
  for (var c of cases) {
    try {
      await veqBridge.invoke(c[0], c[1]);
      results.push({command: c[0].slice(0, 40), outcome: 'resolved'});
    } catch (e) {
      var text = String(e);
      results.push({command: c[0].slice(0, 40), outcome: 'rejected',
                    refused: /^Command [^]* not allowed by ACL$/.test(text),
                    refusedAsIs: text === 'Command ' + c[0] + ' not allowed by ACL',
                    text: text.slice(0, 120)});
    }
  }
  var storm = [];
  for (var k = 0; k < %(calls)d; k++) storm.push(veqBridge.invoke('open_meet', {action: 'join', value: 'r' + k}));
  var settled = await Promise.allSettled(storm);
  var refused = settled.filter(function (s) {
    return s.status === 'rejected' && String(s.reason) === 'Command open_meet not allowed by ACL';
  }).length;
  veqReport({event: 'hostile', round: round, results: results, refused: refused,
             stormSize: settled.length});
  if (round < %(rounds)d) location.replace('/hostile?round=' + (round + 1));
})();
""" % {"calls": CALLS_PER_ROUND, "rounds": ROUNDS}


# Runs in the launcher, whose page may call open_meet: each hostile call must get the bridge's
# or the command's own error, and none may navigate or open anything. Returns what it saw.
LAUNCHER_CASES = """
(async function () {
  var deep = {}; var cursor = deep;
  for (var i = 0; i < 2000; i++) { cursor.next = {}; cursor = cursor.next; }
  var huge = 'x'.repeat(4 * 1024 * 1024);
  // Long, and escaped at every character: it must come back as long as it went.
  var wide = '\\u00e9\\u4e16'.repeat(512 * 1024) + '!';
  var cases = [
    ['open_meet', {action: huge, value: huge}],
    ['open_meet', {action: 'join', value: huge}],
    ['open_meet', {action: 'browser', value: huge}],
    ['open_meet', deep],
    ['open_meet', 12], ['open_meet', 'text'], ['open_meet', null], ['open_meet', [1, 2]],
    ['open_meet', {action: 1, value: {}}], ['open_meet', {action: 'join'}],
    ['open_meet', {action: 'join', value: 'not a code'}],
    ['event:listen', {event: 7}],
    ['no_such_command', {}], ['', {}], [huge, {}], [wide, {}], ['open_meet\\u0000tail', {}],
  ];
  var out = [];
  for (var c of cases) {
    try {
      var value = await veqBridge.invoke(c[0], c[1]);
      out.push({command: c[0].slice(0, 40), outcome: 'resolved', value: String(value)});
    } catch (e) {
      var text = String(e);
      out.push({command: c[0].slice(0, 40), outcome: 'rejected',
                text: text.length > 200 ? text.slice(0, 200) + '...' + text.length : text});
    }
  }
  return out;
})()
"""

# Calls that each end in an error quickly, repeated in batches of a hundred.
LAUNCHER_LOOP = """
(async function () {
  var cases = [['open_meet', {action: 'nowhere', value: ''}], ['open_meet', 12],
               ['open_meet', {action: 'join', value: 'not a code'}], ['no_such_command', {}]];
  var texts = {};
  for (var k = 0; k < %d; k += 100) {
    var batch = [];
    for (var j = 0; j < 100; j++) {
      var c = cases[(k + j) %% cases.length];
      batch.push(veqBridge.invoke(c[0], c[1]).then(function () { return 'resolved'; },
                                                   function (e) { return String(e); }));
    }
    for (var text of await Promise.all(batch)) texts[text] = (texts[text] || 0) + 1;
  }
  return texts;
})()
"""

LOOP_CALLS = 10000


class BridgeAbuseTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.program = self.desktop.start_program()
        self.window = self.program.wait_window()

    def test_hostile_calls_from_a_service_page_are_all_refused_without_growth(self):
        self.service.page_scripts["/hostile"] = HOSTILE
        mark = self.service.mark()
        roads.open_service_page(self.window, self.service, "/hostile?round=1")
        sizes = {}
        for round_ in range(1, ROUNDS + 1):
            report = self.service.wait_report(after=mark, event="hostile", round=round_,
                                              timeout=120)
            sizes[round_] = self.program.resident_kib()
            with self.subTest(round=round_):
                self.assertEqual(report.data["refused"], CALLS_PER_ROUND)
                for result in report.data["results"]:
                    self.assertEqual(result["outcome"], "rejected", result)
                    self.assertTrue(result["refused"], result)
                    # A lone surrogate has no UTF-8 form; the engine hands over no name at all.
                    if result["command"] != "\ud800":
                        self.assertTrue(result["refusedAsIs"], result)
        # Nothing reached a handler: no room was joined, nothing went to the browser.
        self.assertEqual(self.service.requests(after=mark, path=lambda p: p.startswith("/meeting/")
                                               and "road-in" not in p), [])
        self.assertEqual(self.desktop.browser_urls(), [])
        self.assertTrue(self.program.running(), self.program.stderr())
        # The first rounds settle the allocator; the last three must not keep adding (each
        # round's huge calls alone carry about 12 MiB).
        if not config.SANITIZED:  # resident size means nothing under AddressSanitizer
            self.assertLess(sizes[ROUNDS] - sizes[ROUNDS - 3], SETTLED_GROWTH_KIB,
                            f"RSS by round (KiB): {sizes}")

    def test_a_command_name_is_decided_on_as_the_page_wrote_it(self):
        # A name with a NUL must not be taken for the name before it.
        self.service.page_scripts["/nul-name"] = """
veqBridge.invoke('open_meet\\u0000tail', {action: 'join', value: 'abc-defg-hij'}).then(
  function () { veqReport({event: 'nul-name', outcome: 'resolved'}); },
  function (e) { veqReport({event: 'nul-name', outcome: 'rejected', text: String(e)}); });
"""
        roads.open_service_page(self.window, self.service, "/nul-name")
        report = self.service.wait_report(event="nul-name")
        self.assertEqual((report.data["outcome"], report.data["text"]),
                         ("rejected", "Command open_meet\0tail not allowed by ACL"))

    @only_on("webkit", "Chromium's sandbox refuses root, whom the harness runs as; "
                       "test_sandbox shows it for an ordinary user")
    def test_web_processes_run_in_the_engine_sandbox(self):
        roads.wait_launcher(self.window)
        below = wait_until(lambda: [p for p in descendants(self.program.pid)
                                    if WEB_PROCESS.matches(*p)] and
                           descendants(self.program.pid), 60, "a web process")
        names = sorted({name for _, name in below})
        self.assertIn("bwrap", names, f"processes below the program: {names}")


class SessionBusLossTest(TrayTestCase):
    """The bus carries the single-instance name, the links and the tray icon; losing it must
    cost only those."""

    def test_the_session_bus_going_away(self):
        bus = next(p for p in self.desktop._procs if p.args[0] == "dbus-daemon")
        bus.kill()
        bus.wait(10)
        # The window stays and still works: a join from the launcher reaches the service.
        mark = self.service.mark()
        roads.join_from_launcher(self.window, "after-the-bus")
        self.service.wait_request(after=mark, path="/meeting/after-the-bus")
        self.service.wait_report(after=mark, page="meeting", event="load")
        self.assertTrue(self.program.running(),
                        f"status {self.program.proc.returncode}: {self.program.stderr()}")
        self.assertTrue(self.window.is_viewable())


class LauncherBridgeAbuseTest(DesktopTestCase):
    """Hostile calls from the one page whose calls reach the program's command."""

    def setUp(self):
        super().setUp()
        self.program, self.window, self.page = self.start_with_inspector()

    def test_hostile_calls_get_the_right_errors_and_change_nothing(self):
        invalid = "invalid arguments for command open_meet: "
        expected = [
            ("open_meet", "Noma\u2019lum amal"),
            ("open_meet", "Uchrashuv kodi yoki Meet havolasini tekshiring."),
            ("open_meet", "Uchrashuv kodini tekshiring."),
            ("open_meet", invalid + "missing required key action"),
        ] + [("open_meet", invalid + "expected an object")] * 4 + [
            ("open_meet", invalid + "action must be a string"),
            ("open_meet", invalid + "missing required key value"),
            ("open_meet", "Uchrashuv kodi yoki Meet havolasini tekshiring."),
            ("event:listen", "invalid arguments for command event:listen: event must be a string"),
            # Local pages pass the permission check with any name; no handler knows these.
            ("no_such_command", "Command no_such_command not found"),
            ("", "Command  not found"),
            ("x" * 40, "Command " + "x" * 192 + "..." + str(4 * 1024 * 1024 + 18)),
            ("\u00e9\u4e16" * 20, "Command " + "\u00e9\u4e16" * 96 + "..." + str(1024 * 1024 + 19)),
            ("open_meet\0tail", "Command open_meet\0tail not found"),
        ]
        mark = self.service.mark()
        results = self.page.evaluate(LAUNCHER_CASES)
        self.assertEqual([(r["command"], r["outcome"], r["text"]) for r in results],
                         [(command, "rejected", text) for command, text in expected])

        sizes = []
        for _ in range(3):
            texts = self.page.evaluate(LAUNCHER_LOOP % LOOP_CALLS)
            self.assertEqual(texts, {
                "Noma\u2019lum amal": LOOP_CALLS // 4,
                invalid + "expected an object": LOOP_CALLS // 4,
                "Uchrashuv kodi yoki Meet havolasini tekshiring.": LOOP_CALLS // 4,
                "Command no_such_command not found": LOOP_CALLS // 4})
            sizes.append(self.program.resident_kib())

        # Nothing was joined or opened, and the launcher is still there and working.
        self.assertEqual(self.service.requests(after=mark), [])
        self.assertEqual(self.desktop.browser_urls(), [])
        self.assertTrue(self.program.running(), self.program.stderr())
        roads.join_from_launcher(self.window, "abc-defg-hij")
        self.service.wait_request(after=mark, path="/meeting/abc-defg-hij")
        # The first loop settles the allocator; the later ones must not keep adding.
        if not config.SANITIZED:  # resident size means nothing under AddressSanitizer
            self.assertLess(sizes[-1] - sizes[0], 8 * 1024, f"RSS after each loop (KiB): {sizes}")


if __name__ == "__main__":
    unittest.main()
