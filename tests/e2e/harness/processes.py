"""The processes below the program: the web engine's web processes (one runs the window's
pages) and its network process, found by walking /proc, and ended as the kernel's
out-of-memory killer ends them.

Each engine names them its own way: WebKitGTK runs WebKitWebProcess and WebKitNetworkProcess;
Qt WebEngine runs Chromium's processes as QtWebEngineProcess, each told its role by --type
(a page's renderer is --type=renderer, the network service a utility process).
"""
import dataclasses
import os
import signal

from . import config
from .waiting import wait_until


@dataclasses.dataclass(frozen=True)
class Kind:
    """A kind of the engine's processes: its command name as the kernel keeps it (the first 15
    bytes), and, where one executable plays several roles, an argument that tells this one."""
    name: str
    command: str
    argument: str = ""

    def matches(self, pid, command):
        if command != self.command:
            return False
        return not self.argument or self.argument in arguments(pid)


_KINDS = {
    "webkit": (Kind("web process", "WebKitWebProces"),
               Kind("network process", "WebKitNetworkPr")),
    "qt": (Kind("renderer", "QtWebEngineProc", "--type=renderer"),
           Kind("network service", "QtWebEngineProc",
                "--utility-sub-type=network.mojom.NetworkService")),
}
WEB_PROCESS, NETWORK_PROCESS = _KINDS[config.ENGINE]


def arguments(pid):
    """A process's command line, word by word. Chromium's processes write theirs anew as one
    string with spaces, so the words are split at both."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return cmdline.read().decode(errors="replace").replace("\0", " ").split()
    except OSError:
        return []


def descendants(pid):
    """(pid, command name) of every process below pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        parent = int(text[text.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append((int(entry), name))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child[0])
    return found


def engine_processes(pid, kind):
    """Pids of the processes of that kind below the program."""
    return [child for child, command in descendants(pid) if kind.matches(child, command)]


# Mesa's drivers and the libraries they bring: what a process that draws with GL, even in
# software, has mapped.
_GL_DRIVER_NAMES = ("_dri.so", "libGLX_mesa", "libEGL_mesa", "libLLVM", "libgallium")


def gl_drivers_loaded(pid):
    """{file name: pids} of the GL drivers mapped by the program and the processes below it."""
    found = {}
    for process in [pid] + [child for child, _ in descendants(pid)]:
        try:
            with open(f"/proc/{process}/maps") as maps:
                paths = {line.split()[-1] for line in maps if "/" in line}
        except OSError:
            continue
        for path in paths:
            if any(name in path for name in _GL_DRIVER_NAMES):
                found.setdefault(os.path.basename(path), []).append(process)
    return found


def _gone(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().split(")")[-1].split()[0] == "Z"  # ended, not yet reaped
    except OSError:
        return True


def kill_engine_processes(pid, kind, timeout=60):
    """SIGKILLs every process of that kind below the program, once there is one, and waits
    until they have ended; returns their pids."""
    victims = wait_until(lambda: engine_processes(pid, kind), timeout, f"a {kind.name}")
    for victim in victims:
        try:
            os.kill(victim, signal.SIGKILL)
        except ProcessLookupError:
            pass
    wait_until(lambda: all(_gone(victim) for victim in victims), timeout,
               f"the killed {kind.name} processes to end")
    return victims
