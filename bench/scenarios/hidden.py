"""CPU time of the whole tree while the window is hidden in the status bar, for each build."""
import time

from measuring import (bench_desktop, clock_ticks_per_second, cpu_ticks, engine_environment, log,
                       process_tree, stop_program, thread_ns)
from scenario import Bullets, Figure, Goal, Paragraph, Row, Scenario, Section, Table, median
from settings import ENGINE_NAMES

# (the key of each window's figures, the window's name in the report)
WINDOWS = (("hidden", "first window"), ("hidden_settled", "settled window"))


def _hidden_window(program, seconds):
    """CPU ms of the program's tree over one window of `seconds`, and its run time in ns by
    (process, thread), threads alive at the end."""
    pids = process_tree(program.pid)
    before, threads_before = cpu_ticks(pids), thread_ns(pids)
    time.sleep(seconds)
    pids = process_tree(program.pid)
    after = cpu_ticks(pids)
    threads = {key: t - threads_before.get(key, 0) for key, t in thread_ns(pids).items()}
    ticks = sum(after.get(p, 0) - before.get(p, 0) for p in after)
    return ticks * 1000 / clock_ticks_per_second(), threads


def run(settings, results):
    """The first window after the hide, which also holds the engine's one-off work after the
    load and the hide (collecting the launcher's garbage, releasing a hidden page's memory,
    the warm connection idling out), and the window after it, when only what recurs is left.
    Each build in turn, run after run."""
    from harness import roads, wait_until

    windows = {key: {ENGINE_NAMES[e]: ([], {}) for e in settings.builds} for key, _ in WINDOWS}
    with bench_desktop("bench-hidden", tray_host=True) as desktop:
        for engine in settings.builds:
            desktop.trust_test_authority(desktop.home, engine)
        for i in range(settings.runs):
            for engine in settings.builds:
                label = ENGINE_NAMES[engine]
                program = desktop.start_program(
                    name=f"hidden-{engine}-{i}", executable=settings.program_of(engine),
                    env=dict(desktop.env, **engine_environment(engine)))
                try:
                    window = program.wait_window()
                    desktop.tray.wait_item()
                    roads.wait_launcher(window)
                    window.close()
                    window.wait_unmapped()
                    time.sleep(2)  # the hide's own repaint and bookkeeping are not the idle cost
                    for key, title in WINDOWS:
                        spent, by_thread = windows[key][label]
                        ms, threads = _hidden_window(program, settings.hidden_seconds)
                        spent.append(ms)
                        for thread, t in threads.items():
                            by_thread[thread] = by_thread.get(thread, 0) + t
                        log(f"hidden {label} {i}, {title}: {ms:.0f} ms CPU over "
                            f"{settings.hidden_seconds:g} s")
                    assert not window.is_viewable(), "the window came back while hidden"
                finally:
                    stop_program(program)
                    wait_until(lambda: not desktop.tray.items(), 30, "the status-bar item to go")
    for key, _ in WINDOWS:
        results[f"{key}_cpu_ms"] = {label: spent for label, (spent, _) in windows[key].items()}
        results[f"{key}_by_thread_ms"] = {
            label: {f"{p} / {t}": v / 1e6 / len(spent) for (p, t), v in by_thread.items() if v > 0}
            for label, (spent, by_thread) in windows[key].items()}


def _blocks(settings, results):
    blocks = [Paragraph(settings.text(
                  "CPU time (user + system) of the whole tree over {hidden_seconds:g} s while "
                  "the window is hidden in the status bar: the first window begins 2 s after "
                  "the hide and still holds the engine's one-off work after the load and the "
                  "hide; the settled window follows it in the same run.")),
              Table([Row(f"{label}: CPU while hidden, {title}", spent, "ms", 0)
                     for key, title in WINDOWS
                     for label, spent in results[f"{key}_cpu_ms"].items()])]
    for key, title in WINDOWS:
        for label, by_thread in results.get(f"{key}_by_thread_ms", {}).items():
            threads = sorted(by_thread.items(), key=lambda kv: -kv[1])
            if threads:
                blocks += [Paragraph(f"Where it goes in the {title} of {label}, mean per run by "
                                     "process / thread (threads that ended during the window "
                                     "are not in this list):"),
                           Bullets([f"- {name}: {ms:.0f} ms" for name, ms in threads[:10]])]
    return blocks


def _median_of(key, label):
    return lambda r: median(r[f"{key}_cpu_ms"].get(label, []))


SCENARIO = Scenario(
    name="hidden",
    measures="CPU time of the program's whole tree over two windows while it is hidden in "
             "the status bar, for each build",
    figures=tuple(Figure(f"{key}_cpu_ms", "ms", f"CPU of the tree over the {title}, by build")
                  for key, title in WINDOWS),
    sections=(Section("Hidden cost", _blocks),),
    goals=tuple(Goal(f"hidden: {label}, CPU ms over {{hidden_seconds:g}} s, {title}, median "
                     "(at most 100)", _median_of(key, label), 100,
                     when=lambda r, label=label: label in r["hidden_cpu_ms"])
                for label in ENGINE_NAMES.values() for key, title in WINDOWS),
    run=run,
    setting="hidden CPU over two windows of {hidden_seconds:g} s",
)
