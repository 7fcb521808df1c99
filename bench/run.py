#!/usr/bin/python3
"""Benchmarks of VEQ Meet Desktop on the end-to-end harness's private desktop.

    /usr/bin/python3 bench/run.py --build build --build build-qt --report build/bench/report.md [--runs 7]

Each --build names a build of the program (its engine read from its CMake cache); the start,
hidden and link scenarios measure each of them, the start scenario beside each engine's floor
(the least program on that engine that shows the launcher files).

Every figure is taken over --runs runs (median, min, max); every comparison is a ratio taken
pair by pair, the programs started in turn (ours, floor, MiniBrowser, Chromium, ours, ...).
--smoke does one short round of everything and fails only when a figure could not be taken:
it keeps the harness working, it judges no figure.

Each scenario is a file of scenarios/ that declares what it measures, its figures and goals and
its part of the report (scenario.py); report.py renders the report from those declarations.

Needs root (the harness makes namespaces), Xvfb and friends from scripts/install-deps.sh,
the builds' veq-meet and the bench programs (<build>/bench/veq-bench-floor,
veq-bench-qt-floor, veq-bench-second-floor and veq-bench-paint-probe, of the first build).
"""
import argparse
import dataclasses
import json
import os
import pathlib
import re
import sys
import time

from measuring import log
from report import machine, missing_figures, render
from scenarios import ALL
from settings import ENGINE_NAMES, Settings

REPO = pathlib.Path(__file__).resolve().parent.parent


def parse_args(argv=None):
    names = ", ".join(s.name for s in ALL)
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", action="append", default=None,
                   help="build folder (veq-meet, share/, bench/); may be given once per engine")
    p.add_argument("--report", default=None, help="where to write the Markdown report")
    p.add_argument("--runs", type=int, default=7, help="runs per figure (at least 7 for a report)")
    p.add_argument("--settle", type=float, default=5.0, help="seconds shown before memory is read")
    p.add_argument("--hidden-seconds", type=float, default=60.0, help="CPU window while hidden")
    p.add_argument("--bridge-calls", type=int, default=1000, help="calls per bridge round")
    p.add_argument("--only", default=None, help="comma list of scenarios: " + "; ".join(
        f"{s.name} ({s.measures})" for s in ALL))
    p.add_argument("--nice", type=int, default=-10,
                   help="scheduling priority of the run and all it starts (root may go below 0): "
                        "on a shared machine it keeps other work from landing in the figures")
    p.add_argument("--baseline", default=None,
                   help="another build of veq-meet (the unchanged program) to compare with, "
                        "pair by pair, in the start and room scenarios")
    p.add_argument("--programs", default=None,
                   help="comma list of the programs started in the start scenario besides ours "
                        "(floor, MiniBrowser, Chromium app, unchanged); default all")
    p.add_argument("--smoke", action="store_true",
                   help="one short round of everything; fails only if a figure is missing")
    args = p.parse_args(argv)
    builds = {}
    for folder in args.build or ["build"]:
        build = pathlib.Path(folder).resolve()
        engine = cache_entry(build, "VEQ_ENGINE")
        if engine not in ENGINE_NAMES:
            p.error(f"{build} names no engine of {', '.join(ENGINE_NAMES)} (VEQ_ENGINE {engine!r})")
        if engine in builds:
            p.error(f"two builds of the {engine} engine: {builds[engine]} and {build}")
        builds[engine] = build
    first = next(iter(builds.values()))
    settings = Settings(
        builds=builds,
        report=pathlib.Path(args.report or first / "bench" / "report.md").resolve(),
        runs=args.runs, settle=args.settle, hidden_seconds=args.hidden_seconds,
        bridge_calls=args.bridge_calls, nice=args.nice,
        only=tuple(args.only.split(",")) if args.only else None, baseline=args.baseline,
        programs=tuple(args.programs.split(",")) if args.programs else None, smoke=args.smoke)
    unknown = set(settings.only or ()) - {s.name for s in ALL}
    if unknown:
        p.error(f"no scenario named {', '.join(sorted(unknown))} (there are {names})")
    if settings.smoke:
        settings = dataclasses.replace(settings, runs=1, settle=1.0, hidden_seconds=3.0,
                                       bridge_calls=50)
    return settings


def cache_entry(build, name):
    """A variable of the build's CMake cache, or None."""
    cache = build / "CMakeCache.txt"
    if cache.exists():
        m = re.search(rf"^{name}:\w+=(.*)$", cache.read_text(), re.M)
        if m:
            return m.group(1).strip()
    return None


def prepare_environment(settings):
    """The run's priority, and what the harness reads when it is imported: importing it re-runs
    this command line in private namespaces, which inherit both."""
    if not settings.smoke and os.environ.get("VEQ_E2E_NAMESPACE") is None:
        try:
            os.setpriority(os.PRIO_PROCESS, 0, settings.nice)
        except PermissionError:
            pass
    os.environ["VEQ_E2E_PROGRAM"] = str(settings.program)
    os.environ["VEQ_E2E_SHARE"] = str(settings.build / "share")
    os.environ["VEQ_E2E_ENGINE"] = settings.engine
    os.environ["VEQ_E2E_MEET_HOST"] = cache_entry(settings.build, "MEET_HOST") or "meet.veq.uz"
    os.environ.setdefault("VEQ_E2E_ARTIFACTS", str(settings.build / "bench" / "artifacts"))
    sys.path.insert(0, str(REPO / "tests" / "e2e"))


def main(argv=None):
    settings = parse_args(argv)
    prepare_environment(settings)
    import harness  # noqa: F401  (outside the namespaces, this runs the whole command line there)

    for path in (settings.paint_probe, settings.floor, settings.qt_floor, settings.second_floor,
                 *map(settings.program_of, settings.builds)):
        if not os.access(path, os.X_OK):
            sys.exit(f"missing {path}: build the targets veq-meet, veq-bench-floor, "
                     "veq-bench-qt-floor, veq-bench-second-floor and veq-bench-paint-probe")
    chosen = [s for name in settings.only for s in ALL if s.name == name] if settings.only \
        else list(ALL)
    results = {"scenarios": [s.name for s in chosen]}
    info = machine(settings)
    failures = []
    for scenario in chosen:
        log(f"scenario {scenario.name}")
        began = time.monotonic()
        try:
            scenario.run(settings, results)
        except Exception as e:  # one broken scenario still leaves a report of the others
            failures.append(f"{scenario.name}: {type(e).__name__}: {e}")
            log(f"scenario {scenario.name} failed: {e}")
        log(f"scenario {scenario.name} took {time.monotonic() - began:.0f} s")
    settings.report.parent.mkdir(parents=True, exist_ok=True)
    text = render(settings, ALL, results, info)
    if failures:
        text += "\n## Scenarios that failed\n\n" + "\n".join(f"- {f}" for f in failures) + "\n"
    settings.report.write_text(text)
    settings.report.with_suffix(".json").write_text(
        json.dumps({"machine": info, **results}, indent=1))
    print(text)
    log(f"report written to {settings.report}")
    missing = missing_figures(chosen, results)
    if failures or missing:
        log(f"incomplete: failed {failures}, missing {missing}")
        sys.exit(1)


if __name__ == "__main__":
    main()
