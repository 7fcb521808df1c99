"""Start to launcher painted, and the memory of the settled tree, program after program."""
import pathlib
import re
import shutil
import time

from measuring import bench_desktop, PaintedLaunch, engine_environment, log, profile, tree_memory
from scenario import (Bullets, Figure, Goal, Paragraph, Row, Scenario, Section, Table, median,
                      median_ratio, pairwise, stats)

REPO = pathlib.Path(__file__).resolve().parent.parent.parent
MINIBROWSER = pathlib.Path("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
CHROMIUM = pathlib.Path("/usr/bin/chromium")
WINDOW_SIZE = (940, 620)  # the program's own window size; the others are given the same
LAUNCHER_FILE = f"file://{REPO / 'desktop-ui' / 'index.html'}"


def _ours(settings, base):
    return [str(settings.program_of("webkit"))]


def _floor(settings, base):
    return [str(settings.floor), LAUNCHER_FILE]


def _ours_qt(settings, base):
    return [str(settings.program_of("qt"))]


def _qt_floor(settings, base):
    return [str(settings.qt_floor), LAUNCHER_FILE]


def _minibrowser(settings, base):
    return [str(MINIBROWSER), f"--geometry={WINDOW_SIZE[0]}x{WINDOW_SIZE[1]}", LAUNCHER_FILE]


def _chromium(settings, base):
    # App mode on a machine with no network, no keyring and no GPU: only what keeps it from
    # reaching out or asking questions, nothing that trims its own work. A fresh profile
    # folder each run (the caller removes it), with the same home as the runs before.
    return [str(CHROMIUM), f"--app={LAUNCHER_FILE}", "--no-sandbox",
            f"--user-data-dir={base / 'chromium'}", "--no-first-run",
            "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--password-store=basic",
            f"--window-size={WINDOW_SIZE[0]},{WINDOW_SIZE[1]}"]


def _baseline(settings, base):
    return [str(settings.baseline)]


# The Qt build's figures, beside its own floor.
QT, QT_FLOOR = "ours (Qt)", "Qt floor"


def programs(settings):
    """The programs started in turn, with the engine each runs on: each build of ours with its
    engine's floor, then the others compared with them."""
    chosen = []
    if "webkit" in settings.builds:
        chosen += [("ours", _ours, "webkit"), ("floor", _floor, "webkit")]
    if "qt" in settings.builds:
        chosen += [(QT, _ours_qt, "qt"), (QT_FLOOR, _qt_floor, "qt")]
    chosen += [("MiniBrowser", _minibrowser, "webkit"), ("Chromium app", _chromium, None)]
    if settings.baseline:
        chosen.append(("unchanged", _baseline, settings.engine))
    if settings.programs:
        chosen = [c for c in chosen if c[0] in ("ours", QT) or c[0] in settings.programs]
    return chosen


def _tag(name):
    """A file name for a program's profile and logs."""
    return re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")


def run(settings, results):

    chosen = programs(settings)
    names = [n for n, _, _ in chosen]
    paint = {n: [] for n in names}
    memory = {n: [] for n in names}
    processes = {n: [] for n in names}
    breakdown = {n: None for n in names}
    with bench_desktop("bench-start") as desktop:
        def once(name, make, engine, counted, i):
            base, env = profile(desktop, _tag(name), engine)
            env.update(engine_environment(engine))
            launch = PaintedLaunch(desktop, settings.paint_probe, make(settings, base), env,
                                   f"{_tag(name)}-{i}")
            try:
                if counted:
                    time.sleep(settings.settle)
                    total, count, by_name = tree_memory(launch.pid)
                    paint[name].append(launch.painted_ms)
                    memory[name].append(total / 1024)
                    processes[name].append(count)
                    breakdown[name] = by_name
                    log(f"start {i}: {name:12} painted {launch.painted_ms:7.1f} ms, "
                        f"PSS {total / 1024:6.1f} MiB in {count} processes")
            finally:
                launch.stop()
                shutil.rmtree(base / "chromium", ignore_errors=True)

        if not settings.smoke:  # the first start of each fills the page cache; it is not counted
            for name, make, engine in chosen:
                once(name, make, engine, False, "warm")
        for i in range(settings.runs):
            for name, make, engine in chosen:
                once(name, make, engine, True, i)
    results["paint"] = paint
    results["memory"] = memory
    results["processes"] = processes
    results["memory_by_process"] = breakdown


_RATIOS = Paragraph("Ratios, pair by pair in the same round:")


def _by_program(table, unit):
    return Table([Row(n, table[n], unit) for n in table])


def _ours_against_the_others(table):
    """Each build of ours against its engine's floor and the other programs; the Qt build also
    against the WebKitGTK build."""
    rows = []
    for ours, others in (("ours", [o for o in table if o not in ("ours", QT, QT_FLOOR)]),
                         (QT, [QT_FLOOR, "ours", "floor", "Chromium app"])):
        rows += [Row(f"{ours} / {other}", pairwise(table[ours], table[other]), "", 3)
                 for other in others if ours in table and other in table]
    return Table(rows)


def _paint_blocks(settings, results):
    paint = results["paint"]
    return [Paragraph("Exec to the first screen frame with the join button's colour, read from "
                      "the X server. Each program keeps its home and caches from run to run "
                      "(after one uncounted start); Chromium gets a fresh --user-data-dir each "
                      "run. The floors are the least program on each engine that shows the "
                      "launcher's files: \"floor\" on GTK 3 and WebKitGTK, \"Qt floor\" on "
                      "Qt 6 Widgets and Qt WebEngine; the Qt ones run without Chromium's "
                      "sandbox, which refuses root."),
            _by_program(paint, "ms"), _RATIOS, _ours_against_the_others(paint)]


def _memory_blocks(settings, results):
    memory = results["memory"]
    by_process = []
    for n, by_name in results["memory_by_process"].items():
        parts = ", ".join(f"{k} {v / 1024:.1f}" for k, v in
                          sorted((by_name or {}).items(), key=lambda kv: -kv[1]))
        by_process.append(f"- {n} ({stats(results['processes'][n])[0]:g} processes): {parts} MiB")
    return [Paragraph(settings.text("Sum of PSS over the whole process tree, launcher shown and "
                                    "settled {settle:g} s.")),
            _by_program(memory, "MiB"), _RATIOS, _ours_against_the_others(memory),
            Paragraph("Processes in the tree and PSS by process name (last round):"),
            Bullets(by_process)]


def _ours_median_over_chromium_median(results):
    chrome = median(results["paint"].get("Chromium app", []))
    ours = median(results["paint"].get("ours", []))
    return chrome and ours and ours / chrome


SCENARIO = Scenario(
    name="start",
    measures="time from exec to the launcher painted, and the memory of the settled process "
             "tree, of ours and of the programs compared with it, in turn",
    figures=(Figure("paint", "ms", "exec to the join button on screen, by program"),
             Figure("memory", "MiB", "PSS of the settled tree, by program")),
    sections=(Section("Start to launcher painted", _paint_blocks),
              Section("Memory", _memory_blocks)),
    goals=(Goal("start: ours / floor, median ratio (at most 0.75)",
                lambda r: median_ratio(r["paint"], "floor"), 0.75),
           Goal("start: ours median / Chromium app median (below 1)",
                _ours_median_over_chromium_median, 0.99999),
           Goal("memory: ours / floor, median ratio (at most 0.70)",
                lambda r: median_ratio(r["memory"], "floor"), 0.70),
           Goal("memory: ours / Chromium app, median ratio (at most 0.75)",
                lambda r: median_ratio(r["memory"], "Chromium app"), 0.75),
           Goal("start: ours (Qt) / Qt floor, median ratio (at most 0.9)",
                lambda r: median_ratio(r["paint"], QT_FLOOR, ours=QT), 0.9,
                when=lambda r: QT in r["paint"]),
           Goal("memory: ours (Qt) / Qt floor, median ratio (at most 1.0)",
                lambda r: median_ratio(r["memory"], QT_FLOOR, ours=QT), 1.0,
                when=lambda r: QT in r["memory"])),
    run=run,
    setting="memory read {settle:g} s after the launcher is painted",
)
