#!/usr/bin/python3
"""Benchmarks of VEQ Meet Desktop on the end-to-end harness's private desktop.

    /usr/bin/python3 bench/run.py --build build --report build/bench/report.md [--runs 7]

Every figure is taken over --runs runs (median, min, max); every comparison is a ratio taken
pair by pair, the programs started in turn (ours, floor, MiniBrowser, Chromium, ours, ...).
--smoke does one short round of everything and fails only when a figure could not be taken:
it keeps the harness working, it judges no figure.

Needs root (the harness makes namespaces), Xvfb and friends from scripts/install-deps.sh,
the build's veq-meet and the bench programs (<build>/bench/veq-bench-floor and
veq-bench-paint-probe).
"""
import argparse
import json
import os
import pathlib
import platform
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

BENCH = pathlib.Path(__file__).resolve().parent
REPO = BENCH.parent
MINIBROWSER = pathlib.Path("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
CHROMIUM = pathlib.Path("/usr/bin/chromium")
# The launcher's join button; seeing it on screen means the launcher is painted.
JOIN_BLUE = "1456dd"
# Enough pixels of it that a stray anti-aliased edge never counts.
JOIN_BLUE_PIXELS = 400
WINDOW_SIZE = (940, 620)  # the program's own window size; the others are given the same
BUS_NAME, BUS_PATH = "uz.veq.MeetDesktop", "/uz/veq/MeetDesktop"
ROOM_LINK, ROOM_PATH = "veqmeet://meeting/abc-defg-hij", "/meeting/abc-defg-hij"
REFUSED = "Command open_meet not allowed by ACL"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default="build", help="build folder (veq-meet, share/, bench/)")
    p.add_argument("--report", default=None, help="where to write the Markdown report")
    p.add_argument("--runs", type=int, default=7, help="runs per figure (at least 7 for a report)")
    p.add_argument("--settle", type=float, default=5.0, help="seconds shown before memory is read")
    p.add_argument("--hidden-seconds", type=float, default=60.0, help="CPU window while hidden")
    p.add_argument("--bridge-calls", type=int, default=1000, help="calls per bridge round")
    p.add_argument("--only", default=None,
                   help="comma list of scenarios: start, hidden, second, link, bridge, room")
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
    args = p.parse_args()
    if args.smoke:
        args.runs, args.settle, args.hidden_seconds, args.bridge_calls = 1, 1.0, 3.0, 50
    args.build = pathlib.Path(args.build).resolve()
    args.report = pathlib.Path(args.report or args.build / "bench" / "report.md").resolve()
    return args


def meet_host(build):
    cache = build / "CMakeCache.txt"
    if cache.exists():
        m = re.search(r"^MEET_HOST:STRING=(.*)$", cache.read_text(), re.M)
        if m:
            return m.group(1).strip()
    return "meet.veq.uz"


ARGS = parse_args()
if not ARGS.smoke and os.environ.get("VEQ_E2E_NAMESPACE") is None:
    try:
        os.setpriority(os.PRIO_PROCESS, 0, ARGS.nice)
    except PermissionError:
        pass
# The harness reads these when imported; set before, they reach the re-run in the namespace.
os.environ["VEQ_E2E_PROGRAM"] = str(ARGS.build / "veq-meet")
os.environ["VEQ_E2E_SHARE"] = str(ARGS.build / "share")
os.environ["VEQ_E2E_MEET_HOST"] = meet_host(ARGS.build)
os.environ.setdefault("VEQ_E2E_ARTIFACTS", str(ARGS.build / "bench" / "artifacts"))
sys.path.insert(0, str(REPO / "tests" / "e2e"))

import harness  # noqa: E402  (re-runs this command line in private namespaces)
from harness import Desktop, config, roads, wait_until  # noqa: E402

PROBE = ARGS.build / "bench" / "veq-bench-paint-probe"
FLOOR = ARGS.build / "bench" / "veq-bench-floor"
SECOND_FLOOR = ARGS.build / "bench" / "veq-bench-second-floor"
LAUNCHER_FILE = f"file://{REPO / 'desktop-ui' / 'index.html'}"
CLOCK_TICK = os.sysconf("SC_CLK_TCK")


def log(message):
    print(f"[bench {time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)


# ---- processes ----------------------------------------------------------------------------

def _stat_fields(pid):
    """Fields of /proc/<pid>/stat after the command name (index 0 is the state)."""
    text = pathlib.Path(f"/proc/{pid}/stat").read_text()
    return text[text.rindex(")") + 2:].split()


def process_tree(root):
    """The root and all its descendants that are alive now."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            ppid = int(_stat_fields(entry)[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        if os.path.exists(f"/proc/{pid}"):
            tree.append(pid)
            todo.extend(children.get(pid, []))
    return tree


def command_name(pid):
    try:
        return pathlib.Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


def pss_kib(pids):
    """Sum of proportional set sizes: shared pages are split among the processes sharing them,
    so the sum over a tree counts each page once among its users."""
    total = 0
    for pid in pids:
        try:
            text = pathlib.Path(f"/proc/{pid}/smaps_rollup").read_text()
        except OSError:
            continue
        m = re.search(r"^Pss:\s+(\d+) kB", text, re.M)
        total += int(m.group(1)) if m else 0
    return total


def tree_memory(root):
    pids = process_tree(root)
    by_name = {}
    for pid in pids:
        name = command_name(pid)
        by_name[name] = by_name.get(name, 0) + pss_kib([pid])
    return pss_kib(pids), len(pids), by_name


def cpu_ticks(pids):
    """CPU ticks (user + system, including ended threads and waited-for children) by pid."""
    out = {}
    for pid in pids:
        try:
            f = _stat_fields(pid)
        except OSError:
            continue
        # After the name: state=0 ppid=1 ... utime=11 stime=12 cutime=13 cstime=14
        out[pid] = sum(int(v) for v in f[11:15])
    return out


def thread_ns(pids):
    """Run time in ns by (process name, thread name), summed over the threads alive now
    (the scheduler's own count, finer than the tick counts of stat)."""
    out = {}
    for pid in pids:
        process = command_name(pid)
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                name = pathlib.Path(f"/proc/{pid}/task/{tid}/comm").read_text().strip()
                ran = int(pathlib.Path(f"/proc/{pid}/task/{tid}/schedstat").read_text().split()[0])
            except (OSError, ValueError, IndexError):
                continue
            key = (process, name)
            out[key] = out.get(key, 0) + ran
    return out


def end_tree(pids, grace=10):
    """Ends what is left of a recorded tree and reaps those that were ours to reap."""
    deadline = time.monotonic() + grace
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        while time.monotonic() < deadline:
            alive = [p for p in pids if _alive(p)]
            if not alive:
                return
            time.sleep(0.05)
        deadline = time.monotonic() + grace


def stop_program(program):
    """Stops a started program and ends every process of its tree (web processes and the
    sandbox's helpers outlive their parent otherwise)."""
    pids = process_tree(program.pid)
    program.stop()
    end_tree(pids)


def _alive(pid):
    # This process is pid 1 of the namespace: orphans of the tree end up as its children.
    try:
        got, _ = os.waitpid(pid, os.WNOHANG)
        if got:
            return False
    except ChildProcessError:
        pass
    try:
        return _stat_fields(pid)[0] != "Z"
    except OSError:
        return False


def profile(desktop, tag):
    """A home and XDG folders of the program's own, kept from run to run as a person's are:
    a start after the first finds its shader and font caches (a fresh cache each time made
    every start of every engine a first start, seconds slower)."""
    base = desktop.root / "profiles" / tag
    env = dict(desktop.env)
    for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"),
                     ("XDG_DATA_HOME", "home/.local/share"), ("XDG_CACHE_HOME", "home/.cache")):
        (base / sub).mkdir(parents=True, exist_ok=True)
        env[var] = str(base / sub)
    return base, env


class PaintedLaunch:
    """A program started by the paint probe: time from its exec to the join button on screen."""

    def __init__(self, desktop, argv, env, name, timeout=60):
        self.name = name
        self.stderr_path = desktop.root / f"{name}.stderr"
        with open(self.stderr_path, "wb") as err:
            self.probe = subprocess.Popen(
                [str(PROBE), JOIN_BLUE, str(JOIN_BLUE_PIXELS), str(timeout), "--"] + argv,
                env=env, cwd=env["HOME"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                stderr=err)
        first = self.probe.stdout.readline().decode().split()
        if first[:1] != ["pid"]:
            raise RuntimeError(f"{name}: the probe did not start it: {first}\n{self.stderr()}")
        self.pid = int(first[1])
        outcome = self.probe.stdout.readline().decode().split()
        if outcome[:1] != ["painted"]:
            self.stop()
            raise RuntimeError(f"{name}: the launcher was never painted ({outcome}):\n"
                               f"{self.stderr()[-3000:]}")
        self.painted_ms = float(outcome[1])

    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    def stop(self):
        pids = process_tree(self.pid)
        self.probe.stdin.close()  # the probe ends its child, as a person closing it would not
        try:
            self.probe.wait(20)
        except subprocess.TimeoutExpired:
            self.probe.kill()
            self.probe.wait()
        end_tree(pids)


# ---- the programs compared at start ------------------------------------------------------

def _ours(desktop, env, base):
    return [str(config.PROGRAM)]


def _floor(desktop, env, base):
    return [str(FLOOR), LAUNCHER_FILE]


def _minibrowser(desktop, env, base):
    return [str(MINIBROWSER), f"--geometry={WINDOW_SIZE[0]}x{WINDOW_SIZE[1]}", LAUNCHER_FILE]


def _chromium(desktop, env, base):
    # App mode on a machine with no network, no keyring and no GPU: only what keeps it from
    # reaching out or asking questions, nothing that trims its own work. A fresh profile
    # folder each run (the caller removes it), with the same home as the runs before.
    return [str(CHROMIUM), f"--app={LAUNCHER_FILE}", "--no-sandbox",
            f"--user-data-dir={base / 'chromium'}", "--no-first-run",
            "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--password-store=basic",
            f"--window-size={WINDOW_SIZE[0]},{WINDOW_SIZE[1]}"]


def _baseline(desktop, env, base):
    return [str(ARGS.baseline)]


PROGRAMS = [("ours", _ours), ("floor", _floor), ("MiniBrowser", _minibrowser),
            ("Chromium app", _chromium)] + ([("unchanged", _baseline)] if ARGS.baseline else [])
if ARGS.programs:
    PROGRAMS = [(n, m) for n, m in PROGRAMS if n == "ours" or n in ARGS.programs.split(",")]


def scenario_start(results):
    """Start to launcher painted, and the memory of the settled tree, program after program."""
    names = [n for n, _ in PROGRAMS]
    paint = {n: [] for n in names}
    memory = {n: [] for n in names}
    processes = {n: [] for n in names}
    breakdown = {n: None for n in names}
    with Desktop("bench-start") as desktop:
        def once(name, make, counted, i):
            base, env = profile(desktop, name.split()[0])
            run = PaintedLaunch(desktop, make(desktop, env, base), env, f"{name.split()[0]}-{i}")
            try:
                if counted:
                    time.sleep(ARGS.settle)
                    total, count, by_name = tree_memory(run.pid)
                    paint[name].append(run.painted_ms)
                    memory[name].append(total / 1024)
                    processes[name].append(count)
                    breakdown[name] = by_name
                    log(f"start {i}: {name:12} painted {run.painted_ms:7.1f} ms, "
                        f"PSS {total / 1024:6.1f} MiB in {count} processes")
            finally:
                run.stop()
                shutil.rmtree(base / "chromium", ignore_errors=True)

        if not ARGS.smoke:  # the first start of each fills the page cache; it is not counted
            for name, make in PROGRAMS:
                once(name, make, False, "warm")
        for i in range(ARGS.runs):
            for name, make in PROGRAMS:
                once(name, make, True, i)
    results["paint"] = paint
    results["memory"] = memory
    results["processes"] = processes
    results["memory_by_process"] = breakdown


def _hidden_window(program):
    """CPU ms of the program's tree over one window of --hidden-seconds, and its run time in ns
    by (process, thread), threads alive at the end."""
    pids = process_tree(program.pid)
    before, threads_before = cpu_ticks(pids), thread_ns(pids)
    time.sleep(ARGS.hidden_seconds)
    pids = process_tree(program.pid)
    after = cpu_ticks(pids)
    threads = {key: t - threads_before.get(key, 0) for key, t in thread_ns(pids).items()}
    ticks = sum(after.get(p, 0) - before.get(p, 0) for p in after)
    return ticks * 1000 / CLOCK_TICK, threads


def scenario_hidden(results):
    """CPU time of the whole tree while the window is hidden in the status bar: the first window
    after the hide, which also holds the engine's one-off work after the load and the hide
    (collecting the launcher's garbage, releasing a hidden page's memory, the warm connection
    idling out), and the window after it, when only what recurs is left."""
    windows = {"first": ([], {}), "settled": ([], {})}
    with Desktop("bench-hidden", tray_host=True) as desktop:
        for i in range(ARGS.runs):
            program = desktop.start_program(name=f"hidden-{i}")
            try:
                window = program.wait_window()
                desktop.tray.wait_item()
                roads.wait_launcher(window)
                window.close()
                window.wait_unmapped()
                time.sleep(2)  # the hide's own repaint and bookkeeping are not the idle cost
                for name, (spent, by_thread) in windows.items():
                    ms, threads = _hidden_window(program)
                    spent.append(ms)
                    for key, t in threads.items():
                        by_thread[key] = by_thread.get(key, 0) + t
                    log(f"hidden {i}, {name} window: {ms:.0f} ms CPU over "
                        f"{ARGS.hidden_seconds:g} s")
                assert not window.is_viewable(), "the window came back while hidden"
            finally:
                stop_program(program)
                wait_until(lambda: not desktop.tray.items(), 30, "the status-bar item to go")
    for name, key in (("first", "hidden"), ("settled", "hidden_settled")):
        spent, by_thread = windows[name]
        results[f"{key}_cpu_ms"] = spent
        results[f"{key}_by_thread_ms"] = {f"{p} / {t}": v / 1e6 / len(spent)
                                          for (p, t), v in by_thread.items() if v > 0}


def _timed_run(argv, desktop):
    start = time.perf_counter()
    done = subprocess.run(argv, env=desktop.env, cwd=desktop.home, stdin=subprocess.DEVNULL,
                          capture_output=True)
    return (time.perf_counter() - start) * 1000, done.returncode


def scenario_second(results):
    """A second copy's whole life: exec to its exit, with the first on its launcher; in turn
    with the least GApplication that does the same hand-over (the floor)."""
    times, floor_times, statuses = [], [], []
    with Desktop("bench-second") as desktop:
        first = desktop.start_program(name="first")
        try:
            window = first.wait_window()
            roads.wait_launcher(window)
            time.sleep(1)
            runs = ARGS.runs if ARGS.smoke else max(ARGS.runs, 21)
            for i in range(runs + (0 if ARGS.smoke else 1)):
                ours, status = _timed_run([str(config.PROGRAM)], desktop)
                time.sleep(0.3)  # let the first copy finish bringing its window forward
                floor, floor_status = _timed_run([str(SECOND_FLOOR)], desktop)
                time.sleep(0.3)
                if i == 0 and not ARGS.smoke:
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
                            str(config.PROGRAM)], env=desktop.env, cwd=desktop.home,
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


def _service_floor(desktop, tls):
    """What any client pays the stand-in service for a room request on a fresh connection:
    TCP connect, TLS handshake and the request to the first byte of the answer, in ms, from a
    client whose trust store is already loaded (curl's own start, reading the whole store,
    would be counted otherwise)."""
    import socket
    start = time.perf_counter()
    with socket.create_connection(("127.0.0.1", 443), timeout=30) as raw:
        with tls.wrap_socket(raw, server_hostname=config.MEET_HOST) as conn:
            conn.sendall(f"GET /bench/floor HTTP/1.1\r\nHost: {config.MEET_HOST}\r\n"
                         "Connection: close\r\n\r\n".encode())
            if not conn.recv(1):
                raise RuntimeError("the stand-in service closed the connection unanswered")
    return (time.perf_counter() - start) * 1000


def scenario_link(results):
    """The Open call on the session bus to the room's request at the service."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib

    import ssl
    latencies, replies, floors = [], [], []
    tls = ssl.create_default_context()  # the system store, with the run's own authority in it
    with Desktop("bench-link") as desktop:
        desktop.install_program_integration()
        bus = Gio.DBusConnection.new_for_address_sync(
            desktop.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        try:
            for i in range(ARGS.runs + (0 if ARGS.smoke else 1)):
                program = desktop.start_program(name=f"link-{i}")
                try:
                    roads.wait_launcher(program.wait_window())
                    time.sleep(1)
                    mark = desktop.service.mark()
                    start = time.monotonic()  # the service stamps its log with the same clock
                    bus.call_sync(BUS_NAME, BUS_PATH, "org.freedesktop.Application", "Open",
                                  GLib.Variant("(asa{sv})", ([ROOM_LINK], {})), None,
                                  Gio.DBusCallFlags.NONE, 10000, None)
                    replied = time.monotonic()
                    request = desktop.service.wait_request(after=mark, path=ROOM_PATH, timeout=30)
                    if i == 0 and not ARGS.smoke:
                        continue
                    latencies.append((request.at - start) * 1000)
                    replies.append((replied - start) * 1000)
                    floors.append(_service_floor(desktop, tls))
                    log(f"link {i}: {latencies[-1]:.1f} ms (Open replied after "
                        f"{replies[-1]:.1f} ms; a fresh TLS request {floors[-1]:.1f} ms)")
                finally:
                    stop_program(program)
        finally:
            bus.close_sync(None)
    results["link_ms"] = latencies
    results["link_reply_ms"] = replies
    results["link_service_floor_ms"] = floors


_BRIDGE_PAGE = "/bench/bridge"
_BRIDGE_SCRIPT = """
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


def scenario_bridge(results):
    """A refused bridge call from a service page, --bridge-calls in a row, per round."""
    per_call, totals, growth, outcomes, pss = [], [], [], {}, []
    gap_ms = 3000
    with Desktop("bench-bridge") as desktop:
        service = desktop.service
        service.page_scripts[_BRIDGE_PAGE] = _BRIDGE_SCRIPT % {
            "rounds": ARGS.runs, "calls": ARGS.bridge_calls, "gap": gap_ms,
            "batch": max(1, min(50, ARGS.bridge_calls // 10))}
        program = desktop.start_program(name="bridge")
        try:
            window = program.wait_window()
            roads.wait_launcher(window)
            mark = service.mark()
            roads.open_service_page(window, service, _BRIDGE_PAGE)
            service.wait_report(after=mark, event="bench-ready")
            time.sleep(gap_ms / 2000)
            pss.append(pss_kib(process_tree(program.pid)))
            first_by_name = tree_memory(program.pid)[2]
            for r in range(ARGS.runs):
                report = service.wait_report(after=mark, event="bench-round", round=r,
                                             timeout=120).data
                micro = sorted(report["microseconds"])
                per_call.append(statistics.median(micro) / 1000)
                totals.append(report["totalMs"] / ARGS.bridge_calls)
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


_ROOM_PAGE, _CLIP = "/bench/room", "/bench/clip.webm"
_ROOM_SCRIPT = """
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


def scenario_room(results):
    """A room page playing a 720p video: CPU of the tree and dropped frames over a window,
    ours and the unchanged program (--baseline) in turn."""
    window_s, settle_s = (5, 1) if ARGS.smoke else (15, 3)
    programs = [("ours", config.PROGRAM, None)]
    if ARGS.baseline:
        programs.append(("unchanged", pathlib.Path(ARGS.baseline), None))
    # What the engine would do with no compositor at all (its own switch), for comparison.
    programs.append(("ours, no compositor", config.PROGRAM, {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}))
    cpu = {n: [] for n, _, _ in programs}
    dropped = {n: [] for n, _, _ in programs}
    shown = {n: [] for n, _, _ in programs}
    with Desktop("bench-room") as desktop:
        service = desktop.service
        service.files[_CLIP] = ("video/webm", _make_clip(desktop.root / "clip.webm",
                                                                window_s + settle_s + 5))
        service.page_scripts[_ROOM_PAGE] = _ROOM_SCRIPT % {
            "clip": _CLIP, "window_ms": window_s * 1000, "settle_ms": settle_s * 1000}
        for i in range(ARGS.runs):
            for name, path, extra_env in programs:
                env = dict(desktop.env, **(extra_env or {}))
                program = desktop.start_program(name=f"room-{i}", executable=path, env=env)
                try:
                    window = program.wait_window()
                    roads.wait_launcher(window)
                    mark = service.mark()
                    roads.open_service_page(window, service, _ROOM_PAGE, code=f"room-{i}")
                    first = service.wait_report(after=mark, event="room-start", timeout=60)
                    before = cpu_ticks(process_tree(program.pid))
                    last = service.wait_report(after=first.seq, event="room-end",
                                               timeout=window_s + 60)
                    after = cpu_ticks(process_tree(program.pid))
                    ticks = sum(after.get(p, 0) - before.get(p, 0) for p in after)
                    cpu[name].append(ticks * 1000 / CLOCK_TICK * 60 / window_s)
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


SCENARIOS = {"start": scenario_start, "hidden": scenario_hidden, "second": scenario_second,
             "link": scenario_link, "bridge": scenario_bridge, "room": scenario_room}


# ---- the report ---------------------------------------------------------------------------

def stats(values):
    return (statistics.median(values), min(values), max(values)) if values else None


def pairwise(a, b):
    return [x / y for x, y in zip(a, b)]


def machine():
    cpu = "?"
    for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    mem = re.search(r"MemTotal:\s+(\d+)", pathlib.Path("/proc/meminfo").read_text())

    def version(package):
        done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                              capture_output=True, text=True)
        return done.stdout.strip() or "?"
    debian = pathlib.Path("/etc/debian_version")
    commit = subprocess.run(["git", "-C", str(REPO), "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip() or "?"
    dirty = subprocess.run(["git", "-C", str(REPO), "status", "--porcelain", "--untracked-files=no"],
                           capture_output=True, text=True).stdout.strip()
    return {
        "cpu": f"{cpu}, {os.cpu_count()} logical CPUs",
        "memory": f"{int(mem.group(1)) / 1048576:.1f} GiB" if mem else "?",
        "kernel": platform.release(),
        "debian": debian.read_text().strip() if debian.exists() else "?",
        "webkitgtk": version("libwebkit2gtk-4.1-0"),
        "gtk": version("libgtk-3-0"),
        "chromium": version("chromium"),
        "commit": commit + (" (with uncommitted changes in the tree)" if dirty else ""),
        "program built": time.strftime("%Y-%m-%d %H:%M UTC",
                                       time.gmtime(config.PROGRAM.stat().st_mtime)),
        "load average when the run began": " ".join(pathlib.Path("/proc/loadavg").read_text().split()[:3]),
        "priority of the run": os.getpriority(os.PRIO_PROCESS, 0),
    }


def fmt(value, unit, digits=1):
    return f"{value:.{digits}f} {unit}".strip()


def report(results, info):
    lines = ["# VEQ Meet Desktop benchmarks", ""]
    lines += [f"- {k}: {v}" for k, v in info.items()]
    lines += ["", f"Runs per figure: {ARGS.runs}; memory read {ARGS.settle:g} s after the launcher "
              f"is painted; hidden CPU over two windows of {ARGS.hidden_seconds:g} s; bridge "
              f"rounds of {ARGS.bridge_calls} calls.", ""]
    goals = []

    def row(name, values, unit, digits=1):
        s = stats(values)
        if s is None:
            return f"| {name} | 0 | - | - | - |"
        return (f"| {name} | {len(values)} | {fmt(s[0], unit, digits)} | {fmt(s[1], unit, digits)} "
                f"| {fmt(s[2], unit, digits)} |")

    def goal(text, value, limit, below=True):
        if value is None:
            goals.append(f"| {text} | not measured | - |")
            return
        met = value <= limit if below else value >= limit
        goals.append(f"| {text} | {value:.3f} | {'met' if met else '**missed**'} |")

    header = ["| figure | runs | median | min | max |", "|---|---|---|---|---|"]
    if "paint" in results:
        paint, memory = results["paint"], results["memory"]
        lines += ["## Start to launcher painted", "",
                  "Exec to the first screen frame with the join button's colour, read from the X "
                  "server. Each program keeps its home and caches from run to run (after one uncounted "
                  "start); Chromium gets a fresh --user-data-dir each run.", ""] + header
        lines += [row(n, paint[n], "ms") for n in paint]
        lines += ["", "Ratios, pair by pair in the same round:", ""] + header
        for other in [n for n in paint if n != "ours"]:
            lines.append(row(f"ours / {other}", pairwise(paint["ours"], paint[other]), "", 3))
        lines += ["", "## Memory", "",
                  f"Sum of PSS over the whole process tree, launcher shown and settled "
                  f"{ARGS.settle:g} s.", ""] + header
        lines += [row(n, memory[n], "MiB") for n in memory]
        lines += ["", "Ratios, pair by pair in the same round:", ""] + header
        for other in [n for n in memory if n != "ours"]:
            lines.append(row(f"ours / {other}", pairwise(memory["ours"], memory[other]), "", 3))
        lines += ["", "Processes in the tree and PSS by process name (last round):", ""]
        for n, by_name in results["memory_by_process"].items():
            parts = ", ".join(f"{k} {v / 1024:.1f}" for k, v in
                              sorted((by_name or {}).items(), key=lambda kv: -kv[1]))
            lines.append(f"- {n} ({stats(results['processes'][n])[0]:g} processes): {parts} MiB")
        lines.append("")
        def ratio(table, other):
            s = stats(pairwise(table["ours"], table[other])) if other in table else None
            return s and s[0]

        chrome = stats(paint.get("Chromium app", []))
        goal("start: ours / floor, median ratio (at most 0.75)", ratio(paint, "floor"), 0.75)
        goal("start: ours median / Chromium app median (below 1)",
             chrome and stats(paint["ours"])[0] / chrome[0], 0.99999)
        goal("memory: ours / floor, median ratio (at most 0.70)", ratio(memory, "floor"), 0.70)
        goal("memory: ours / Chromium app, median ratio (at most 0.75)",
             ratio(memory, "Chromium app"), 0.75)
    if "hidden_cpu_ms" in results:
        lines += ["## Hidden cost", "",
                  f"CPU time (user + system) of the whole tree over {ARGS.hidden_seconds:g} s "
                  "while the window is hidden in the status bar: the first window begins 2 s "
                  "after the hide and still holds the engine's one-off work after the load and "
                  "the hide; the settled window follows it in the same run.", ""] + header
        windows = (("hidden", "first window"), ("hidden_settled", "settled window"))
        lines += [row(f"CPU while hidden, {title}", results[f"{key}_cpu_ms"], "ms", 0)
                  for key, title in windows] + [""]
        for key, title in windows:
            threads = sorted(results.get(f"{key}_by_thread_ms", {}).items(), key=lambda kv: -kv[1])
            if threads:
                lines += [f"Where it goes in the {title}, mean per run by process / thread "
                          "(threads that ended during the window are not in this list):", ""]
                lines += [f"- {name}: {ms:.0f} ms" for name, ms in threads[:10]] + [""]
        for key, title in windows:
            s = stats(results[f"{key}_cpu_ms"])
            goal(f"hidden: CPU ms over {ARGS.hidden_seconds:g} s, {title}, median (at most 100)",
                 s and s[0], 100)
    if "second_ms" in results:
        lines += ["## Second start", "",
                  "Exec of a second copy to its exit, the first on its launcher.", ""] + header
        lines += [row("second start", results["second_ms"], "ms"),
                  row("floor (a bare GApplication handing over)", results["second_floor_ms"], "ms"),
                  row("ours / floor, pair by pair",
                      pairwise(results["second_ms"], results["second_floor_ms"]), "", 3), ""]
        lines.append(f"- exit statuses: {sorted(set(results['second_statuses']))}")
        xs = results["second_x_connects"]
        lines.append(f"- connections to the X server (strace -f -e connect): "
                     f"{len(xs)}{': ' + '; '.join(xs) if xs else ''}")
        lines.append(f"- sockets it connected to: {', '.join(results['second_connect_paths']) or 'none'}")
        lines.append("")
        s = stats(results["second_ms"])
        r = stats(pairwise(results["second_ms"], results["second_floor_ms"]))
        goal("second start: ours / floor, pair by pair, median ratio (at most 1.0)", r and r[0], 1.0)
        goal("second start: median ms (under 50)", s and s[0], 50)
        goal("second start: connections to the X server (0)", len(xs), 0)
        goal("second start: runs that exited with a status other than 0",
             sum(1 for c in results["second_statuses"] if c != 0), 0)
    if "link_ms" in results:
        lines += ["## Link latency", "",
                  "org.freedesktop.Application.Open on the session bus to the room's request at "
                  "the stand-in service (one clock, one process).", ""] + header
        lines += [row("link to request", results["link_ms"], "ms"),
                  row("(the Open call's reply)", results["link_reply_ms"], "ms"),
                  row("stand-in service floor: fresh TLS connection to first byte",
                      results["link_service_floor_ms"], "ms"),
                  row("link minus that floor, pair by pair",
                      [a - b for a, b in zip(results["link_ms"], results["link_service_floor_ms"])],
                      "ms"), ""]
        s = stats(results["link_ms"])
        goal("link: median ms (under 50)", s and s[0], 50)
    if "bridge_median_ms" in results:
        lines += ["## Bridge round trip", "",
                  f"A service page calls `veqBridge.invoke('open_meet', ...)` "
                  f"{ARGS.bridge_calls} times in a row per round; the program refuses each "
                  "natively (the caller check), so each is a full page-to-program-to-page trip.",
                  ""] + header
        lines += [row("median per call (of batch means)", [v * 1000 for v in results["bridge_median_ms"]], "µs", 0),
                  row("mean per call (round time / calls)",
                      [v * 1000 for v in results["bridge_mean_ms"]], "µs", 0),
                  row(f"PSS growth per round of {ARGS.bridge_calls}",
                      results["bridge_growth_kib"], "KiB", 0), ""]
        pss = results["bridge_pss_kib"]
        lines.append(f"- tree PSS before the first round {pss[0] / 1024:.1f} MiB, after the last "
                     f"{pss[-1] / 1024:.1f} MiB ({pss[-1] - pss[0]:+d} KiB over "
                     f"{len(pss) - 1} rounds)")
        by_process = results.get("bridge_growth_by_process_kib", {})
        if by_process:
            lines.append("- growth by process, first to last: " + ", ".join(
                f"{name} {kib:+d} KiB" for name, kib in sorted(by_process.items())))
        lines.append(f"- outcomes: {json.dumps(results['bridge_outcomes'], ensure_ascii=False)}")
        lines.append("")
        refused_only = list(results["bridge_outcomes"]) == [f"rejected: {REFUSED}"]
        goal("bridge: every call refused by the caller check (1 = yes)", float(refused_only), 1,
             below=False)
    if "room_cpu_ms_per_min" in results:
        cpu, dropped, frames = (results["room_cpu_ms_per_min"], results["room_dropped"],
                                results["room_frames"])
        lines += ["## A room page playing a 720p video", "",
                  f"A service page plays a 1280x720, 30 frames/s VP8 clip (made by GStreamer) at "
                  f"full size; CPU of the whole tree per minute and the frames counted by "
                  f"`getVideoPlaybackQuality()` over {results['room_window_s']:g} s, programs "
                  "in turn.", ""] + header
        for n in cpu:
            lines += [row(f"{n}: CPU per minute", cpu[n], "ms", 0),
                      row(f"{n}: frames shown", frames[n], "", 0),
                      row(f"{n}: frames dropped", dropped[n], "", 0)]
        lines += ["", "Ratios, pair by pair in the same round:", ""] + header
        for other in [n for n in cpu if n != "ours"]:
            lines.append(row(f"CPU, ours / {other}", pairwise(cpu["ours"], cpu[other]), "", 3))
        lines.append("")
        if "unchanged" in cpu:
            s = stats(pairwise(cpu["ours"], cpu["unchanged"]))
            goal("room: CPU per minute, ours / unchanged, median ratio (at most 1.0)",
                 s and s[0], 1.0)
            goal("room: frames dropped, ours minus unchanged, median (at most 0)",
                 statistics.median(dropped["ours"]) - statistics.median(dropped["unchanged"]), 0)
    lines += ["## Goals", "", "| goal | value | |", "|---|---|---|"] + goals + [""]
    return "\n".join(lines)


def missing_figures(results):
    want = {"start": ["paint", "memory"], "hidden": ["hidden_cpu_ms", "hidden_settled_cpu_ms"],
            "second": ["second_ms"],
            "link": ["link_ms"], "bridge": ["bridge_median_ms", "bridge_growth_kib"],
            "room": ["room_cpu_ms_per_min"]}
    missing = []
    for scenario in results["scenarios"]:
        for key in want[scenario]:
            value = results.get(key)
            if isinstance(value, dict):
                missing += [f"{key}.{k}" for k, v in value.items() if not v]
            elif not value:
                missing.append(key)
    return missing


def main():
    for path in (PROBE, FLOOR, SECOND_FLOOR, config.PROGRAM):
        if not os.access(path, os.X_OK):
            sys.exit(f"missing {path}: build the targets veq-meet, veq-bench-floor, "
                     "veq-bench-second-floor and veq-bench-paint-probe")
    chosen = ARGS.only.split(",") if ARGS.only else list(SCENARIOS)
    results = {"scenarios": chosen}
    info = machine()
    failures = []
    for name in chosen:
        log(f"scenario {name}")
        began = time.monotonic()
        try:
            SCENARIOS[name](results)
        except Exception as e:  # one broken scenario still leaves a report of the others
            failures.append(f"{name}: {type(e).__name__}: {e}")
            log(f"scenario {name} failed: {e}")
        log(f"scenario {name} took {time.monotonic() - began:.0f} s")
    ARGS.report.parent.mkdir(parents=True, exist_ok=True)
    text = report(results, info)
    if failures:
        text += "\n## Scenarios that failed\n\n" + "\n".join(f"- {f}" for f in failures) + "\n"
    ARGS.report.write_text(text)
    ARGS.report.with_suffix(".json").write_text(json.dumps({"machine": info, **results}, indent=1))
    print(text)
    log(f"report written to {ARGS.report}")
    missing = missing_figures(results)
    if failures or missing:
        log(f"incomplete: failed {failures}, missing {missing}")
        sys.exit(1)


if __name__ == "__main__":
    main()
