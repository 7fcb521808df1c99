"""CPU time of the whole tree while the window is hidden in the status bar."""
import time

from measuring import clock_ticks_per_second, cpu_ticks, log, process_tree, stop_program, thread_ns
from scenario import Bullets, Figure, Goal, Paragraph, Row, Scenario, Section, Table, median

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
    the warm connection idling out), and the window after it, when only what recurs is left."""
    from harness import Desktop, roads, wait_until

    windows = {key: ([], {}) for key, _ in WINDOWS}
    with Desktop("bench-hidden", tray_host=True) as desktop:
        for i in range(settings.runs):
            program = desktop.start_program(name=f"hidden-{i}")
            try:
                window = program.wait_window()
                desktop.tray.wait_item()
                roads.wait_launcher(window)
                window.close()
                window.wait_unmapped()
                time.sleep(2)  # the hide's own repaint and bookkeeping are not the idle cost
                for key, title in WINDOWS:
                    spent, by_thread = windows[key]
                    ms, threads = _hidden_window(program, settings.hidden_seconds)
                    spent.append(ms)
                    for thread, t in threads.items():
                        by_thread[thread] = by_thread.get(thread, 0) + t
                    log(f"hidden {i}, {title}: {ms:.0f} ms CPU over "
                        f"{settings.hidden_seconds:g} s")
                assert not window.is_viewable(), "the window came back while hidden"
            finally:
                stop_program(program)
                wait_until(lambda: not desktop.tray.items(), 30, "the status-bar item to go")
    for key, _ in WINDOWS:
        spent, by_thread = windows[key]
        results[f"{key}_cpu_ms"] = spent
        results[f"{key}_by_thread_ms"] = {f"{p} / {t}": v / 1e6 / len(spent)
                                          for (p, t), v in by_thread.items() if v > 0}


def _blocks(settings, results):
    blocks = [Paragraph(settings.text(
                  "CPU time (user + system) of the whole tree over {hidden_seconds:g} s while "
                  "the window is hidden in the status bar: the first window begins 2 s after "
                  "the hide and still holds the engine's one-off work after the load and the "
                  "hide; the settled window follows it in the same run.")),
              Table([Row(f"CPU while hidden, {title}", results[f"{key}_cpu_ms"], "ms", 0)
                     for key, title in WINDOWS])]
    for key, title in WINDOWS:
        threads = sorted(results.get(f"{key}_by_thread_ms", {}).items(), key=lambda kv: -kv[1])
        if threads:
            blocks += [Paragraph(f"Where it goes in the {title}, mean per run by process / "
                                 "thread (threads that ended during the window are not in "
                                 "this list):"),
                       Bullets([f"- {name}: {ms:.0f} ms" for name, ms in threads[:10]])]
    return blocks


SCENARIO = Scenario(
    name="hidden",
    measures="CPU time of the program's whole tree over two windows while it is hidden in "
             "the status bar",
    figures=tuple(Figure(f"{key}_cpu_ms", "ms", f"CPU of the tree over the {title}")
                  for key, title in WINDOWS),
    sections=(Section("Hidden cost", _blocks),),
    goals=tuple(Goal(f"hidden: CPU ms over {{hidden_seconds:g}} s, {title}, median (at most 100)",
                     lambda r, key=key: median(r[f"{key}_cpu_ms"]), 100)
                for key, title in WINDOWS),
    run=run,
    setting="hidden CPU over two windows of {hidden_seconds:g} s",
)
