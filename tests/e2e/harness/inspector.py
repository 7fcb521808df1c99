"""Scripts run in the program's own pages through the web engine's remote inspector.

The launcher is built into the program and takes no script from outside; to call its bridge
the way a hostile script in it would, a test starts the program with the engine's own variable
for its remote inspector, which the engine reads, not the program:

- WebKitGTK: WEBKIT_INSPECTOR_HTTP_SERVER. The engine serves its inspector on that loopback
  port: a list of pages at "/" and one WebSocket per page, speaking the WebKit inspector
  protocol (a page target, and Runtime commands sent to it through Target messages).
- Qt WebEngine: QTWEBENGINE_REMOTE_DEBUGGING. Chromium's DevTools server on that port: the
  pages as JSON at "/json/list", each with its WebSocket, speaking the Chrome DevTools
  protocol (Runtime commands straight to the page).

PageInspector(port, address_prefix) connects to the engine under test's kind.
"""
import itertools
import json
import re
import socket
import time
import urllib.request

import websocket

from . import config
from .waiting import TimeoutExpired, wait_until


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def environment(port, engine=config.ENGINE):
    """What the program's environment needs for the inspector to listen on port."""
    variable = {"webkit": "WEBKIT_INSPECTOR_HTTP_SERVER",
                "qt": "QTWEBENGINE_REMOTE_DEBUGGING"}[engine]
    return {variable: f"127.0.0.1:{port}"}


class ScriptError(AssertionError):
    """The script threw, or its promise was rejected; the message is what it threw."""


class _Connection:
    """A WebSocket to the inspector, read message by message."""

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

    def close(self):
        self._socket.close()


class WebKitPageInspector(_Connection):
    """One page of the program, found by the start of its address (WebKitGTK)."""

    def __init__(self, port, address_prefix, timeout=60):
        self._ids = itertools.count(1)
        path = wait_until(lambda: self._socket_path(port, address_prefix), timeout,
                          f"the inspector to list a page at {address_prefix}")
        self._socket = websocket.create_connection(f"ws://127.0.0.1:{port}{path}",
                                                   timeout=timeout)
        created = self._next(lambda m: m.get("method") == "Target.targetCreated", timeout)
        self._target = created["params"]["targetInfo"]["targetId"]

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


class DevToolsPageInspector(_Connection):
    """One page of the program, found by the start of its address (Qt WebEngine)."""

    def __init__(self, port, address_prefix, timeout=60):
        self._ids = itertools.count(1)
        url = wait_until(lambda: self._socket_url(port, address_prefix), timeout,
                         f"the inspector to list a page at {address_prefix}")
        # Chromium's DevTools server takes connections without an Origin only.
        self._socket = websocket.create_connection(url, timeout=timeout, suppress_origin=True)

    @staticmethod
    def _socket_url(port, address_prefix):
        try:
            listing = json.loads(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list",
                                                        timeout=5).read())
        except (OSError, ValueError):
            return None
        for target in listing:
            if target.get("type") == "page" and target.get("url", "").startswith(address_prefix):
                return target.get("webSocketDebuggerUrl")
        return None

    def evaluate(self, expression, timeout=120):
        """The value of a script expression, awaited if it is a promise, as JSON gives it."""
        call_id = next(self._ids)
        self._socket.send(json.dumps({
            "id": call_id, "method": "Runtime.evaluate",
            "params": {"expression": f"Promise.resolve({expression})", "awaitPromise": True,
                       "returnByValue": True}}))
        answer = self._next(lambda m: m.get("id") == call_id, timeout)
        if "error" in answer:
            raise RuntimeError(f"Runtime.evaluate: {answer['error']}")
        result = answer["result"]
        if "exceptionDetails" in result:
            thrown = result["exceptionDetails"].get("exception", {})
            raise ScriptError(thrown.get("description") or thrown.get("value")
                              or result["exceptionDetails"].get("text"))
        return result["result"].get("value")


PageInspector = {"webkit": WebKitPageInspector, "qt": DevToolsPageInspector}[config.ENGINE]
