"""What a screen reader receives from the program: a listener on the accessibility bus
(a11y_events.py) registered for the events screen readers speak from, and their order."""
import json
import pathlib
import subprocess
import threading

from .waiting import wait_until

_EVENTS = pathlib.Path(__file__).with_name("a11y_events.py")


class Events:
    """The program's accessibility events, as a screen reader receives them."""

    def __init__(self, desktop, pid):
        self.proc = subprocess.Popen(["/usr/bin/python3", str(_EVENTS), str(pid)],
                                     env=desktop.env, stdout=subprocess.PIPE, text=True,
                                     stderr=subprocess.DEVNULL)
        if self.proc.stdout.readline().strip() != "ready":
            raise RuntimeError("the accessibility event listener did not start")
        self.events = []
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.events.append(json.loads(line))
                self.lock.notify_all()

    def close(self):
        self.proc.kill()
        self.proc.wait()

    def mark(self):
        with self.lock:
            return len(self.events)

    def since(self, mark):
        with self.lock:
            return list(self.events[mark:])

    def wait(self, match, after=0, timeout=30, what="an accessibility event"):
        return wait_until(lambda: [e for e in self.since(after) if match(e)], timeout, what)

    def focus_moves(self, after=0):
        """The accessibles that took the focus since the mark, in order."""
        return [e["source"] for e in self.since(after)
                if e["type"] == "object:state-changed:focused" and e["detail1"] == 1]


def announced(text):
    """Whether an event tells screen readers the text at once: an announcement, or a
    notification or alert appearing with the text as its name or description."""
    def match(event):
        if event["type"] == "object:announcement":
            return event["text"] == text
        return (event["type"] == "object:state-changed:showing" and event["detail1"] == 1
                and event["source"]["role"] in ("notification", "alert")
                and text in (event["source"]["name"], event["source"]["description"]))
    return match
