"""The processes below the program: the web engine's web processes (one runs the window's
pages) and its network process, found by walking /proc, and ended as the kernel's
out-of-memory killer ends them."""
import os
import signal

from .waiting import wait_until

# Command names as the kernel keeps them: the first 15 bytes.
WEB_PROCESS = "WebKitWebProces"
NETWORK_PROCESS = "WebKitNetworkPr"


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


def engine_processes(pid, name):
    """Pids of the processes with that command name below the program."""
    return [child for child, child_name in descendants(pid) if child_name == name]


def _gone(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().split(")")[-1].split()[0] == "Z"  # ended, not yet reaped
    except OSError:
        return True


def kill_engine_processes(pid, name, timeout=60):
    """SIGKILLs every process of that name below the program, once there is one, and waits
    until they have ended; returns their pids."""
    victims = wait_until(lambda: engine_processes(pid, name), timeout, f"a {name} process")
    for victim in victims:
        try:
            os.kill(victim, signal.SIGKILL)
        except ProcessLookupError:
            pass
    wait_until(lambda: all(_gone(victim) for victim in victims), timeout,
               f"the killed {name} processes to end")
    return victims
