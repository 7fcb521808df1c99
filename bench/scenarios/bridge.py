"""A refused bridge call from a service page, many in a row, per round."""
import json
import statistics
import time

from measuring import bench_desktop, log, process_tree, pss_kib, stop_program, tree_memory
from scenario import Bullets, Figure, Goal, Paragraph, Row, Scenario, Section, Table

REFUSED = "Command open_meet not allowed by ACL"
_PAGE = "/bench/bridge"
_SCRIPT = """
(async function () {
  // The engine coarsens performance.now() (to a millisecond here), so single calls are timed
  // in batches: the per-call figure of a batch is its time divided by its size.
  var rounds = %(rounds)d, calls = %(calls)d, gap = %(gap)d, batch = %(batch)d;
  function pause(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }
  veqReport({event: 'bench-ready'});
  for (var round = 0; round < rounds; round++) {
    await pause(gap);
    var perCall = [], outcomes = {};
    var began = performance.now(), batchBegan = began;
    for (var i = 1; i <= calls; i++) {
      var key;
      try {
        key = 'resolved: ' + String(await veqBridge.invoke('open_meet',
                                                   {action: 'join', value: 'abc-defg-hij'}));
      } catch (e) {
        key = 'rejected: ' + (e && e.message !== undefined ? e.message : String(e));
      }
      outcomes[key] = (outcomes[key] || 0) + 1;
      if (i %% batch === 0) {
        var now = performance.now();
        perCall.push(Math.round((now - batchBegan) * 1000 / batch));
        batchBegan = now;
      }
    }
    veqReport({event: 'bench-round', round: round, totalMs: performance.now() - began,
               microseconds: perCall, outcomes: outcomes});
  }
})();
"""


def run(settings, results):
    from harness import roads

    per_call, totals, growth, outcomes, pss = [], [], [], {}, []
    gap_ms = 3000
    with bench_desktop("bench-bridge") as desktop:
        service = desktop.service
        service.page_scripts[_PAGE] = _SCRIPT % {
            "rounds": settings.runs, "calls": settings.bridge_calls, "gap": gap_ms,
            "batch": max(1, min(50, settings.bridge_calls // 10))}
        program = desktop.start_program(name="bridge")
        try:
            window = program.wait_window()
            roads.wait_launcher(window)
            mark = service.mark()
            roads.open_service_page(window, service, _PAGE)
            service.wait_report(after=mark, event="bench-ready")
            time.sleep(gap_ms / 2000)
            pss.append(pss_kib(process_tree(program.pid)))
            first_by_name = tree_memory(program.pid)[2]
            for r in range(settings.runs):
                report = service.wait_report(after=mark, event="bench-round", round=r,
                                             timeout=120).data
                micro = sorted(report["microseconds"])
                per_call.append(statistics.median(micro) / 1000)
                totals.append(report["totalMs"] / settings.bridge_calls)
                for key, n in report["outcomes"].items():
                    outcomes[key] = outcomes.get(key, 0) + n
                time.sleep(gap_ms / 2000)
                pss.append(pss_kib(process_tree(program.pid)))
                growth.append((pss[-1] - pss[-2]))
                log(f"bridge round {r}: median {per_call[-1] * 1000:.0f} us per call, "
                    f"mean {totals[-1] * 1000:.0f} us, PSS {pss[-1] / 1024:.1f} MiB "
                    f"({growth[-1]:+d} KiB)")
            last_by_name = tree_memory(program.pid)[2]
            results["bridge_growth_by_process_kib"] = {
                name: last_by_name.get(name, 0) - first_by_name.get(name, 0)
                for name in set(first_by_name) | set(last_by_name)}
        finally:
            stop_program(program)
    results["bridge_median_ms"] = per_call
    results["bridge_mean_ms"] = totals
    results["bridge_growth_kib"] = growth
    results["bridge_pss_kib"] = pss
    results["bridge_outcomes"] = outcomes


def _blocks(settings, results):
    pss = results["bridge_pss_kib"]
    notes = [f"- tree PSS before the first round {pss[0] / 1024:.1f} MiB, after the last "
             f"{pss[-1] / 1024:.1f} MiB ({pss[-1] - pss[0]:+d} KiB over {len(pss) - 1} rounds)"]
    by_process = results.get("bridge_growth_by_process_kib", {})
    if by_process:
        notes.append("- growth by process, first to last: " + ", ".join(
            f"{name} {kib:+d} KiB" for name, kib in sorted(by_process.items())))
    notes.append(f"- outcomes: {json.dumps(results['bridge_outcomes'], ensure_ascii=False)}")
    return [Paragraph(settings.text(
                "A service page calls `veqBridge.invoke('open_meet', ...)` {bridge_calls} times "
                "in a row per round; the program refuses each natively (the caller check), so "
                "each is a full page-to-program-to-page trip.")),
            Table([Row("median per call (of batch means)",
                       [v * 1000 for v in results["bridge_median_ms"]], "µs", 0),
                   Row("mean per call (round time / calls)",
                       [v * 1000 for v in results["bridge_mean_ms"]], "µs", 0),
                   Row(settings.text("PSS growth per round of {bridge_calls}"),
                       results["bridge_growth_kib"], "KiB", 0)]),
            Bullets(notes)]


SCENARIO = Scenario(
    name="bridge",
    measures="round trips of bridge calls from a service page, each refused by the caller "
             "check, and the tree's memory from round to round",
    figures=(Figure("bridge_median_ms", "ms", "per call, the median of batch means"),
             Figure("bridge_mean_ms", "ms", "per call, a round's time over its calls"),
             Figure("bridge_growth_kib", "KiB", "the tree's PSS growth over a round")),
    sections=(Section("Bridge round trip", _blocks),),
    goals=(Goal("bridge: every call refused by the caller check (1 = yes)",
                lambda r: float(list(r["bridge_outcomes"]) == [f"rejected: {REFUSED}"]), 1,
                below=False),),
    run=run,
    setting="bridge rounds of {bridge_calls} calls",
)
