"""A room page playing a 720p video: CPU of the tree and dropped frames over a window."""
import pathlib
import statistics
import subprocess

from measuring import (bench_desktop, clock_ticks_per_second, cpu_ticks, log, process_tree,
                       stop_program)
from scenario import (Figure, Goal, Paragraph, Row, Scenario, Section, Table, median, pairwise)

_PAGE, _CLIP = "/bench/room", "/bench/clip.webm"
_SCRIPT = """
(function () {
  // A meeting's main stream: 720p video, muted so it may play on its own, drawn at full size.
  var video = document.createElement('video');
  video.src = '%(clip)s'; video.loop = true; video.muted = true; video.autoplay = true;
  video.width = 1280; video.height = 720;
  document.body.appendChild(video);
  function quality(event) {
    var q = video.getVideoPlaybackQuality();
    veqReport({event: event, total: q.totalVideoFrames, dropped: q.droppedVideoFrames,
               time: video.currentTime});
  }
  video.addEventListener('playing', function () {
    // Settled first; then the measured window.
    setTimeout(function () {
      quality('room-start');
      setTimeout(function () { quality('room-end'); }, %(window_ms)d);
    }, %(settle_ms)d);
  }, {once: true});
  video.addEventListener('error', function () {
    veqReport({event: 'room-error', code: video.error && video.error.code});
  });
})();
"""


def _make_clip(path, seconds):
    """A 720p, 30 frames/s VP8 clip whose every frame changes, made by GStreamer."""
    subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", f"num-buffers={seconds * 30}",
                    "pattern=smpte", "horizontal-speed=4", "!",
                    "video/x-raw,width=1280,height=720,framerate=30/1", "!",
                    "vp8enc", "deadline=1", "cpu-used=8", "target-bitrate=2500000", "!",
                    "webmmux", "!", "filesink", f"location={path}"], check=True, timeout=300)
    return path.read_bytes()


def run(settings, results):
    """Ours and the unchanged program (--baseline) in turn."""
    from harness import roads

    window_s, settle_s = (5, 1) if settings.smoke else (15, 3)
    programs = [("ours", settings.program, None)]
    if settings.baseline:
        programs.append(("unchanged", pathlib.Path(settings.baseline), None))
    # What the engine would do with no compositor at all (its own switch), for comparison.
    programs.append(("ours, no compositor", settings.program,
                     {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}))
    cpu = {n: [] for n, _, _ in programs}
    dropped = {n: [] for n, _, _ in programs}
    shown = {n: [] for n, _, _ in programs}
    with bench_desktop("bench-room") as desktop:
        service = desktop.service
        service.files[_CLIP] = ("video/webm", _make_clip(desktop.root / "clip.webm",
                                                         window_s + settle_s + 5))
        service.page_scripts[_PAGE] = _SCRIPT % {
            "clip": _CLIP, "window_ms": window_s * 1000, "settle_ms": settle_s * 1000}
        for i in range(settings.runs):
            for name, path, extra_env in programs:
                env = dict(desktop.env, **(extra_env or {}))
                program = desktop.start_program(name=f"room-{i}", executable=path, env=env)
                try:
                    window = program.wait_window()
                    roads.wait_launcher(window)
                    mark = service.mark()
                    roads.open_service_page(window, service, _PAGE, code=f"room-{i}")
                    first = service.wait_report(after=mark, event="room-start", timeout=60)
                    before = cpu_ticks(process_tree(program.pid))
                    last = service.wait_report(after=first.seq, event="room-end",
                                               timeout=window_s + 60)
                    after = cpu_ticks(process_tree(program.pid))
                    ticks = sum(after.get(p, 0) - before.get(p, 0) for p in after)
                    cpu[name].append(ticks * 1000 / clock_ticks_per_second() * 60 / window_s)
                    frames = last.data["total"] - first.data["total"]
                    dropped[name].append(last.data["dropped"] - first.data["dropped"])
                    shown[name].append(frames)
                    log(f"room {i}: {name:20} {cpu[name][-1]:6.0f} ms CPU per minute, "
                        f"{frames} frames, {dropped[name][-1]} dropped")
                finally:
                    stop_program(program)
    results["room_cpu_ms_per_min"] = cpu
    results["room_dropped"] = dropped
    results["room_frames"] = shown
    results["room_window_s"] = window_s


def _blocks(settings, results):
    cpu, dropped, frames = (results["room_cpu_ms_per_min"], results["room_dropped"],
                            results["room_frames"])
    rows = []
    for n in cpu:
        rows += [Row(f"{n}: CPU per minute", cpu[n], "ms", 0),
                 Row(f"{n}: frames shown", frames[n], "", 0),
                 Row(f"{n}: frames dropped", dropped[n], "", 0)]
    return [Paragraph(f"A service page plays a 1280x720, 30 frames/s VP8 clip (made by "
                      f"GStreamer) at full size; CPU of the whole tree per minute and the frames "
                      f"counted by `getVideoPlaybackQuality()` over {results['room_window_s']:g} "
                      "s, programs in turn."),
            Table(rows),
            Paragraph("Ratios, pair by pair in the same round:"),
            Table([Row(f"CPU, ours / {other}", pairwise(cpu["ours"], cpu[other]), "", 3)
                   for other in cpu if other != "ours"])]


def _against_unchanged(results):
    return "unchanged" in results["room_cpu_ms_per_min"]


SCENARIO = Scenario(
    name="room",
    measures="CPU of the whole tree and the frames shown and dropped while a room page plays a "
             "720p video, ours and the programs compared with it in turn",
    figures=(Figure("room_cpu_ms_per_min", "ms per minute", "CPU of the tree, by program"),
             Figure("room_frames", "frames", "frames shown over the window, by program"),
             Figure("room_dropped", "frames", "frames dropped over the window, by program")),
    sections=(Section("A room page playing a 720p video", _blocks),),
    goals=(Goal("room: CPU per minute, ours / unchanged, median ratio (at most 1.0)",
                lambda r: median(pairwise(r["room_cpu_ms_per_min"]["ours"],
                                          r["room_cpu_ms_per_min"]["unchanged"])), 1.0,
                when=_against_unchanged),
           Goal("room: frames dropped, ours minus unchanged, median (at most 0)",
                lambda r: (statistics.median(r["room_dropped"]["ours"])
                           - statistics.median(r["room_dropped"]["unchanged"])), 0,
                when=_against_unchanged)),
    run=run,
)
