"""A second copy's whole life, exec to exit, with the first copy on its launcher."""
import re
import statistics
import subprocess
import time

from measuring import bench_desktop, log, stop_program
from scenario import (Bullets, Figure, Goal, Paragraph, Row, Scenario, Section, Table, median,
                      pairwise)


def _timed_run(argv, desktop):
    start = time.perf_counter()
    done = subprocess.run(argv, env=desktop.env, cwd=desktop.home, stdin=subprocess.DEVNULL,
                          capture_output=True)
    return (time.perf_counter() - start) * 1000, done.returncode


def run(settings, results):
    """In turn with the least GApplication that does the same hand-over (the floor)."""
    from harness import roads

    program = str(settings.program)
    times, floor_times, statuses = [], [], []
    with bench_desktop("bench-second") as desktop:
        first = desktop.start_program(name="first")
        try:
            window = first.wait_window()
            roads.wait_launcher(window)
            time.sleep(1)
            runs = settings.runs if settings.smoke else max(settings.runs, 21)
            for i in range(runs + (0 if settings.smoke else 1)):
                ours, status = _timed_run([program], desktop)
                time.sleep(0.3)  # let the first copy finish bringing its window forward
                floor, floor_status = _timed_run([str(settings.second_floor)], desktop)
                time.sleep(0.3)
                if i == 0 and not settings.smoke:
                    continue  # the page cache's turn
                times.append(ours)
                floor_times.append(floor)
                statuses.append(status)
                if floor_status != 0:
                    raise RuntimeError(f"the second-start floor ended with {floor_status}")
            log(f"second start: median {statistics.median(times):.1f} ms (floor "
                f"{statistics.median(floor_times):.1f} ms), statuses {sorted(set(statuses))}")
            # Once more under strace: every connect() of the second copy and its threads.
            trace = desktop.root / "second.strace"
            subprocess.run(["strace", "-f", "-qq", "-e", "trace=connect", "-o", str(trace),
                            program], env=desktop.env, cwd=desktop.home,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            connects = [l for l in trace.read_text().splitlines() if "connect(" in l]
            x_connects = [l for l in connects if ".X11-unix" in l or "htons(6000" in l]
            paths = sorted({m.group(1) for l in connects
                            for m in [re.search(r'sun_path=(@?"[^"]*")', l)] if m})
        finally:
            stop_program(first)
    results["second_ms"] = times
    results["second_floor_ms"] = floor_times
    results["second_statuses"] = statuses
    results["second_x_connects"] = x_connects
    results["second_connect_paths"] = paths


def _blocks(settings, results):
    xs = results["second_x_connects"]
    return [Paragraph("Exec of a second copy to its exit, the first on its launcher."),
            Table([Row("second start", results["second_ms"], "ms"),
                   Row("floor (a bare GApplication handing over)", results["second_floor_ms"],
                       "ms"),
                   Row("ours / floor, pair by pair",
                       pairwise(results["second_ms"], results["second_floor_ms"]), "", 3)]),
            Bullets([f"- exit statuses: {sorted(set(results['second_statuses']))}",
                     f"- connections to the X server (strace -f -e connect): "
                     f"{len(xs)}{': ' + '; '.join(xs) if xs else ''}",
                     f"- sockets it connected to: "
                     f"{', '.join(results['second_connect_paths']) or 'none'}"])]


SCENARIO = Scenario(
    name="second",
    measures="a second start's whole life, exec to exit, with the first copy on its launcher, "
             "in turn with a bare GApplication doing the same hand-over",
    figures=(Figure("second_ms", "ms", "exec of a second copy to its exit"),
             Figure("second_floor_ms", "ms", "the same of a bare GApplication handing over")),
    sections=(Section("Second start", _blocks),),
    goals=(Goal("second start: ours / floor, pair by pair, median ratio (at most 1.0)",
                lambda r: median(pairwise(r["second_ms"], r["second_floor_ms"])), 1.0),
           Goal("second start: median ms (under 50)", lambda r: median(r["second_ms"]), 50),
           Goal("second start: connections to the X server (0)",
                lambda r: len(r["second_x_connects"]), 0),
           Goal("second start: runs that exited with a status other than 0",
                lambda r: sum(1 for c in r["second_statuses"] if c != 0), 0)),
    run=run,
)
