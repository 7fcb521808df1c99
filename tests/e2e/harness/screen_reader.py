"""What a person using a screen reader hears: Orca, the desktop's screen reader, runs in the
session with its own settings, and its record of what it speaks (its debug file's
"SPEECH OUTPUT" lines) is read back; beside it a listener on the accessibility bus
(a11y_events.py) gives the events it speaks from, as they came."""
import json
import re
import subprocess
import threading

from .waiting import wait_until

_EVENTS = __import__("pathlib").Path(__file__).with_name("a11y_events.py")
_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*[\[{]")


class ScreenReader:
    def __init__(self, desktop):
        self.desktop = desktop
        prefs = desktop.root / "orca"
        prefs.mkdir(exist_ok=True)
        self.log = desktop.root / "orca-debug.log"
        # Orca speaks through speech-dispatcher, which will not start without a sound server;
        # the speech goes to the null speaker, and the record that is read is Orca's log.
        desktop.start_sound_server()
        self.orca = desktop._spawn(["orca", "--replace", "-u", str(prefs),
                                    "--debug-file", str(self.log)], "orca.log")
        wait_until(lambda: "Screen reader on." in "".join(self.spoken()), 90,
                   "the screen reader to start")

    def spoken(self):
        """Everything Orca has spoken so far, in order."""
        if not self.log.exists():
            return []
        text = self.log.read_text(errors="replace")
        return [m.group(1).strip() for m in _SPOKEN.finditer(text)]

    def mark(self):
        return len(self.spoken())

    def wait_spoken(self, want, after=0, timeout=30):
        """Waits until Orca has spoken something holding `want` since the mark `after`."""
        return wait_until(lambda: [s for s in self.spoken()[after:] if want in s], timeout,
                          f"the screen reader to say {want!r}")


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
