"""What the stand-in inhibit service (inhibit_service.py) saw, read from its log: each
inhibition with its reason and how it ended, and how many were held at once."""
import json

from .waiting import TimeoutExpired, wait_until


class Inhibition:
    """One inhibition as the service saw it, and how it ended, if it has."""

    def __init__(self, event):
        self.id, self.interface, self.sender = event["id"], event["interface"], event["sender"]
        self.reason = event["reason"]
        self.flags, self.window = event.get("flags"), event.get("window")
        self.application = event.get("application")
        self.ended = None  # "released" by a call, or "vanished" with the caller's connection

    def __repr__(self):
        return f"<{self.interface} inhibition {self.id} {self.reason!r} {self.ended or 'held'}>"


class InhibitService:
    """The test's view of the stand-in's log."""

    def __init__(self, log_path):
        self.log_path = log_path

    def events(self):
        try:
            with open(self.log_path) as log:
                return [json.loads(line) for line in log if line.endswith("\n")]
        except FileNotFoundError:
            return []

    def _replay(self):
        """Every inhibition in order, and the most held at once at any time."""
        inhibitions, held, most = [], {}, 0
        for event in self.events():
            if event["event"] == "inhibited":
                held[event["id"]] = Inhibition(event)
                inhibitions.append(held[event["id"]])
            elif event["event"] == "released" and event["id"] in held:
                held.pop(event["id"]).ended = "released"
            elif event["event"] == "vanished":
                for key in [k for k, i in held.items() if i.sender == event["sender"]]:
                    held.pop(key).ended = "vanished"
            most = max(most, len(held))
        return inhibitions, most

    def inhibitions(self):
        return self._replay()[0]

    def most_held_at_once(self):
        return self._replay()[1]

    def held(self):
        return [i for i in self.inhibitions() if i.ended is None]

    def ready(self):
        return any(e["event"] == "ready" for e in self.events())

    def wait_held(self, count, timeout=45):
        """Waits until exactly count inhibitions are held; returns them."""
        try:
            wait_until(lambda: len(self.held()) == count, timeout, "")
        except TimeoutExpired:
            raise TimeoutExpired(f"not {count} inhibitions held within {timeout} s; the "
                                 f"service saw {self.inhibitions()}") from None
        return self.held()

