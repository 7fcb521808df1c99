"""What a call costs: CPU per minute and memory of the window's side of a call with headless
Chromium (the end-to-end call of tests/e2e/test_call.py, on the same stand-in and with the same
peer), against one side of the same call between two headless Chromium pages, the anchor."""
import time

from measuring import (bench_desktop, clock_ticks_per_second, cpu_ticks, engine_environment, log,
                       process_tree, pss_kib, stop_program)
from scenario import Figure, Goal, Paragraph, Row, Scenario, Section, Table, median, pairwise

OURS, ANCHOR = "ours (Qt WebEngine)", "headless Chromium"


def _side(tree_pid, page, window_s):
    """CPU ms per minute and PSS KiB of a side's tree over the window, and the frames it
    decoded of its peer's video meanwhile."""
    from harness import call_stats

    frames = call_stats.received(call_stats.read(page))[0]
    before = cpu_ticks(process_tree(tree_pid))
    time.sleep(window_s)
    pids = process_tree(tree_pid)
    after = cpu_ticks(pids)
    memory = pss_kib(pids)
    decoded = call_stats.received(call_stats.read(page))[0] - frames
    ticks = sum(after.get(p, 0) - before.get(p, 0) for p in after)
    return ticks * 1000 / clock_ticks_per_second() * 60 / window_s, memory, decoded


def _ours(desktop, settings, code, settle_s, window_s):
    """The program on the Qt engine in a call with a headless Chromium peer."""
    from harness import config, inspector, call_stats, roads
    from harness.chromium_peer import FAKE_DEVICES, ChromiumPeer

    room = f"https://{config.MEET_HOST}/meeting/{code}"
    desktop.service.calls.open(code)
    port = inspector.free_port()
    env = dict(desktop.env, **engine_environment("qt"), QTWEBENGINE_CHROMIUM_FLAGS=FAKE_DEVICES,
               **inspector.environment(port, "qt"))
    with ChromiumPeer(desktop, room, f"peer-of-{code}") as peer:
        program = desktop.start_program(name=code, executable=settings.program_of("qt"), env=env)
        try:
            window = program.wait_window()
            roads.join_from_launcher(window, code)
            page = inspector.DevToolsPageInspector(port, room)
            try:
                call_stats.wait_flowing(page, peer.page)
                time.sleep(settle_s)
                return _side(program.pid, page, window_s)
            finally:
                page.close()
        finally:
            stop_program(program)


def _anchor(desktop, code, settle_s, window_s):
    """Two headless Chromium pages in a call; the first is measured."""
    from harness import config, call_stats
    from harness.chromium_peer import ChromiumPeer

    room = f"https://{config.MEET_HOST}/meeting/{code}"
    desktop.service.calls.open(code)
    with ChromiumPeer(desktop, room, f"{code}-a") as side, \
            ChromiumPeer(desktop, room, f"{code}-b") as peer:
        call_stats.wait_flowing(side.page, peer.page)
        time.sleep(settle_s)
        return _side(side.pid, side.page, window_s)


def run(settings, results):
    """Ours and the anchor in turn, run after run."""
    if "qt" not in settings.builds:
        log("call: no build on Qt WebEngine, the engine with WebRTC; nothing measured")
        results.update(call_cpu_ms_per_min={}, call_pss_mib={}, call_frames={})
        return
    window_s, settle_s = (5, 2) if settings.smoke else (30, 5)
    cpu, memory, frames = ({OURS: [], ANCHOR: []} for _ in range(3))
    with bench_desktop("bench-call") as desktop:
        desktop.trust_test_authority(desktop.home, "qt")
        for i in range(settings.runs):
            for name, measure in ((OURS, lambda c: _ours(desktop, settings, c, settle_s, window_s)),
                                  (ANCHOR, lambda c: _anchor(desktop, c, settle_s, window_s))):
                ms, kib, decoded = measure(f"call-{i}-{'ours' if name == OURS else 'anchor'}")
                cpu[name].append(ms)
                memory[name].append(kib / 1024)
                frames[name].append(decoded)
                log(f"call {i}: {name:22} {ms:6.0f} ms CPU per minute, {kib / 1024:6.0f} MiB PSS, "
                    f"{decoded} frames decoded over {window_s} s")
    results["call_cpu_ms_per_min"] = cpu
    results["call_pss_mib"] = memory
    results["call_frames"] = frames
    results["call_window_s"] = window_s


def _blocks(settings, results):
    cpu, memory, frames = (results["call_cpu_ms_per_min"], results["call_pss_mib"],
                           results["call_frames"])
    if not cpu:
        return [Paragraph("Not measured: no build on Qt WebEngine, the engine with WebRTC.")]
    rows = []
    for n in cpu:
        rows += [Row(f"{n}: CPU per minute", cpu[n], "ms", 0),
                 Row(f"{n}: memory (PSS of the tree)", memory[n], "MiB", 0),
                 Row(f"{n}: peer's frames decoded over the window", frames[n], "", 0)]
    return [Paragraph(f"A call on the stand-in service with a headless Chromium peer, both ends "
                      f"sending the engine's fake camera (640x480, 30 frames/s) and microphone; "
                      f"CPU of the measured side's whole tree over {results['call_window_s']:g} s "
                      "once both ends decode each other, and its PSS at the end. Ours is the "
                      "window on Qt WebEngine; the anchor is one of two headless Chromium pages "
                      "in the same call. In turn, run after run."),
            Table(rows),
            Paragraph("Ratios, pair by pair in the same round:"),
            Table([Row("CPU, ours / anchor", pairwise(cpu[OURS], cpu[ANCHOR]), "", 3),
                   Row("memory, ours / anchor", pairwise(memory[OURS], memory[ANCHOR]), "", 3)])]


def _ratio(key):
    return lambda r: median(pairwise(r[key][OURS], r[key][ANCHOR]))


def _measured(results):
    return bool(results["call_cpu_ms_per_min"])


SCENARIO = Scenario(
    name="call",
    measures="CPU per minute and memory of the window's side of a call with headless Chromium, "
             "against one side of the same call between two headless Chromium pages",
    figures=(Figure("call_cpu_ms_per_min", "ms per minute", "CPU of the side's tree, by side"),
             Figure("call_pss_mib", "MiB", "PSS of the side's tree, by side"),
             Figure("call_frames", "frames", "the peer's frames decoded over the window")),
    sections=(Section("A call", _blocks),),
    goals=(Goal("call: CPU per minute, ours / anchor, median ratio (at most 1.0)",
                _ratio("call_cpu_ms_per_min"), 1.0, when=_measured),
           Goal("call: memory, ours / anchor, median ratio (at most 1.0)",
                _ratio("call_pss_mib"), 1.0, when=_measured)),
    run=run,
)
