"""The launcher's content security policy holds on the Qt WebEngine build, where the engine's
scheme handlers send no headers and the policy travels in the page itself: a script written into
the page and a connection to the service are refused.

Qt WebEngine only (engine-specific): the script goes in through the engine's own remote debugging
protocol (QTWEBENGINE_REMOTE_DEBUGGING), the way a hostile script in the launcher would act."""
import json
import subprocess
import unittest
import urllib.request

import websocket

from harness import DesktopTestCase, config, inspector, wait_until

# Each way past the policy, tried from inside the launcher; the answer says which got through.
PROBE = """(async () => {
  const through = {};
  window.veqInline = false;
  const inline = document.createElement('script');
  inline.textContent = 'window.veqInline = true;';
  document.head.appendChild(inline);
  through.inline = window.veqInline;
  through.connect = await new Promise((resolve) => {
    const request = new XMLHttpRequest();
    request.open('GET', 'https://%s/policy-probe');
    request.onload = () => resolve(true);
    request.onerror = () => resolve(false);
    request.send();
  });
  return JSON.stringify(through);
})()""" % config.MEET_HOST


def is_qt_build():
    needed = subprocess.run(["readelf", "-d", str(config.PROGRAM.parent / "libveq-meet-app.so")],
                            capture_output=True, text=True, check=True).stdout
    return "libQt6WebEngineCore" in needed


class DevToolsPage:
    """The launcher's page in the engine's remote debugging protocol."""

    def __init__(self, port):
        def launcher_socket():
            try:
                pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list",
                                                         timeout=5))
            except OSError:
                return None
            for page in pages:
                if page.get("url", "").startswith("veqapp://localhost/"):
                    return page["webSocketDebuggerUrl"]
            return None
        self._socket = websocket.create_connection(
            wait_until(launcher_socket, 60, "the launcher in the engine's debugging list"),
            timeout=60)

    def close(self):
        self._socket.close()

    def evaluate(self, expression):
        self._socket.send(json.dumps({"id": 1, "method": "Runtime.evaluate", "params": {
            "expression": expression, "awaitPromise": True, "returnByValue": True}}))
        while True:
            answer = json.loads(self._socket.recv())
            if answer.get("id") == 1:
                return answer["result"]["result"]["value"]


@unittest.skipUnless(is_qt_build(), "the policy travels in the page on the Qt WebEngine build")
class PagePolicyTest(DesktopTestCase):
    def test_the_launcher_refuses_what_its_policy_refuses(self):
        port = inspector.free_port()
        self.start_on_launcher(env=dict(self.desktop.env,
                                        QTWEBENGINE_REMOTE_DEBUGGING=f"127.0.0.1:{port}"))
        page = DevToolsPage(port)
        self.addCleanup(page.close)
        self.assertEqual(json.loads(page.evaluate(PROBE)),
                         {"inline": False, "connect": False})
        self.assertEqual(self.service.requests(path="/policy-probe"), [])


if __name__ == "__main__":
    unittest.main()
