"""Scripts run in the program's own pages through the web engine's remote inspector.

The launcher is built into the program and takes no script from outside; to call its bridge
the way a hostile script in it would, a test starts the program with the engine's
WEBKIT_INSPECTOR_HTTP_SERVER variable. The engine then serves its inspector on that loopback
port: a list of pages at "/" and one WebSocket per page, speaking the WebKit inspector
protocol (a page target, and Runtime commands sent to it through Target messages).
"""
import itertools
import json
import re
import socket
import time
import urllib.request

import websocket

from .waiting import TimeoutExpired, wait_until


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def environment(port):
    """What the program's environment needs for the inspector to listen on port."""
    return {"WEBKIT_INSPECTOR_HTTP_SERVER": f"127.0.0.1:{port}"}


class ScriptError(AssertionError):
    """The script threw, or its promise was rejected; the message is what it threw."""


class PageInspector:
    """One page of the program, found by the start of its address."""

    def __init__(self, port, address_prefix, timeout=60):
        self._ids = itertools.count(1)
        path = wait_until(lambda: self._socket_path(port, address_prefix), timeout,
                          f"the inspector to list a page at {address_prefix}")
        self._socket = websocket.create_connection(f"ws://127.0.0.1:{port}{path}",
                                                   timeout=timeout)
        created = self._next(lambda m: m.get("method") == "Target.targetCreated", timeout)
        self._target = created["params"]["targetInfo"]["targetId"]

    def close(self):
        self._socket.close()

    @staticmethod
    def _socket_path(port, address_prefix):
        try:
            listing = urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=5).read()
        except OSError:
            return None
        # Each row: the page's address, then a button that opens "...?ws=<host><path>".
        for address, path in re.findall(
                r'class="targeturl">([^<]*)</div>.*?window\.location\.host \+ \'([^\']+)\'',
                listing.decode(errors="replace")):
            if address.startswith(address_prefix):
                return path
        return None

    def _next(self, wanted, timeout):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutExpired(f"no answer from the inspector within {timeout} s")
            self._socket.settimeout(left)
            try:
                message = json.loads(self._socket.recv())
            except websocket.WebSocketTimeoutException:
                continue
            if wanted(message):
                return message

    def _call(self, method, params, timeout):
        """A command to the page target; returns its result."""
        inner_id = next(self._ids)
        self._socket.send(json.dumps({
            "id": next(self._ids), "method": "Target.sendMessageToTarget",
            "params": {"targetId": self._target,
                       "message": json.dumps({"id": inner_id, "method": method,
                                              "params": params})}}))

        def is_answer(message):
            if message.get("method") != "Target.dispatchMessageFromTarget":
                return False
            return json.loads(message["params"]["message"]).get("id") == inner_id

        answer = json.loads(self._next(is_answer, timeout)["params"]["message"])
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer["result"]

    def evaluate(self, expression, timeout=120):
        """The value of a script expression, awaited if it is a promise, as JSON gives it."""
        result = self._call("Runtime.evaluate", {"expression": f"Promise.resolve({expression})"},
                            timeout)
        settled = self._call("Runtime.awaitPromise",
                             {"promiseObjectId": result["result"]["objectId"],
                              "returnByValue": True}, timeout)
        if settled.get("wasThrown"):
            raise ScriptError(settled["result"].get("description")
                              or settled["result"].get("value"))
        return settled["result"].get("value")
