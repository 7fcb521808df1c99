"""The stand-in service's signalling for calls: it pairs the participants of a room.

Long polling over the service's own origin, so it needs nothing beyond the standard library
and passes the same TLS as the pages:

- POST /signal/<room>/join gives the newcomer an id, and tells it whether somebody is already
  there (then the newcomer makes the offer);
- POST /signal/<room>/send?peer=<id> hands a message (JSON) to everybody else in the room;
- GET /signal/<room>/poll?peer=<id> waits up to POLL_SECONDS for the messages sent to that
  participant and takes them (a JSON list, empty when none came).

Only rooms a test opened (`open`) take part; any other room has no signalling.
"""
import itertools
import json
import threading
import time

PREFIX = "/signal/"
POLL_SECONDS = 20


class Signalling:
    def __init__(self):
        self._lock = threading.Condition()
        self._rooms = {}    # room -> {peer id: [messages waiting]}
        self._ids = itertools.count(1)

    def open(self, room):
        """Makes room a call: its page is the call page, and its participants are paired."""
        with self._lock:
            self._rooms.setdefault(room, {})

    def is_call(self, room):
        with self._lock:
            return room in self._rooms

    def participants(self, room):
        with self._lock:
            return len(self._rooms.get(room, {}))

    def answer(self, method, path, params, body):
        """(status, JSON body) for a signalling request, or None when path is not one."""
        if not path.startswith(PREFIX):
            return None
        room, _, action = path[len(PREFIX):].rpartition("/")
        peer = (params.get("peer") or [""])[0]
        with self._lock:
            peers = self._rooms.get(room)
            if peers is None:
                return 404, {"error": "no such call"}
            if method == "POST" and action == "join":
                new = f"p{next(self._ids)}"
                offers = bool(peers)
                peers[new] = []
                return 200, {"peer": new, "offer": offers}
            if peer not in peers:
                return 403, {"error": "not in this call"}
            if method == "POST" and action == "send":
                try:
                    message = json.loads(body.decode("utf-8"))
                except ValueError:
                    return 400, {"error": "not JSON"}
                for other, waiting in peers.items():
                    if other != peer:
                        waiting.append(message)
                self._lock.notify_all()
                return 200, {}
            if method == "GET" and action == "poll":
                deadline = time.monotonic() + POLL_SECONDS
                while not peers[peer] and time.monotonic() < deadline:
                    self._lock.wait(deadline - time.monotonic())
                taken, peers[peer] = peers[peer], []
                return 200, taken
        return 405, {"error": "unknown signalling request"}
