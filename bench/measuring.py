"""What the scenarios measure with: the process tree of a program, its memory and CPU time,
ending it whole, and a start timed to its first painted launcher."""
import os
import pathlib
import re
import signal
import subprocess
import sys
import time

# The launcher's join button; seeing it on screen means the launcher is painted.
JOIN_BLUE = "1456dd"
# Enough pixels of it that a stray anti-aliased edge never counts.
JOIN_BLUE_PIXELS = 400


def log(message):
    print(f"[bench {time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)


def clock_ticks_per_second():
    return os.sysconf("SC_CLK_TCK")


def _stat_fields(pid):
    """Fields of /proc/<pid>/stat after the command name (index 0 is the state)."""
    text = pathlib.Path(f"/proc/{pid}/stat").read_text()
    return text[text.rindex(")") + 2:].split()


def process_tree(root):
    """The root and all its descendants that are alive now."""
    # The harness, on the path once run.py has prepared the run, reads the tree for the tests too.
    from harness.processes import descendants

    alive = [root] if os.path.exists(f"/proc/{root}") else []
    return alive + [pid for pid, _ in descendants(root)]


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


def profile(desktop, tag, engine):
    """A home and XDG folders of the program's own, kept from run to run as a person's are:
    a start after the first finds its shader and font caches (a fresh cache each time made
    every start of every engine a first start, seconds slower). The run's authority is trusted
    there as the engine reads it."""
    base = desktop.root / "profiles" / tag
    env = dict(desktop.env)
    for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"),
                     ("XDG_DATA_HOME", "home/.local/share"), ("XDG_CACHE_HOME", "home/.cache")):
        (base / sub).mkdir(parents=True, exist_ok=True)
        env[var] = str(base / sub)
    desktop.trust_test_authority(base / "home", engine)
    return base, env


def bench_desktop(name, **options):
    """The test desktop as most people have it: no assistive technology in use, so Qt serves no
    page's accessible tree (GTK serves its own always), in our program as in the floors."""
    from harness import Desktop

    return Desktop(name, assistive_technology=False, **options)


def engine_environment(engine):
    """What the harness adds to the environment of a program on that engine (none for a
    program on no engine of ours, as Chromium)."""
    from harness.engines import harness_environment

    return harness_environment(engine)


class PaintedLaunch:
    """A program started by the paint probe: time from its exec to the join button on screen."""

    def __init__(self, desktop, probe, argv, env, name, timeout=60):
        self.name = name
        self.stderr_path = desktop.root / f"{name}.stderr"
        with open(self.stderr_path, "wb") as err:
            self.probe = subprocess.Popen(
                [str(probe), JOIN_BLUE, str(JOIN_BLUE_PIXELS), str(timeout), "--"] + argv,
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
