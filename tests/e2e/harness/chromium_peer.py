"""The other participant of a call: Debian's Chromium, headless, with its fake camera and
microphone, on the same stand-in service and trusting the run's authority as a person's
browser would (the NSS database in its own home). Its page is read through its DevTools
server, as the Qt engine's pages are (inspector.DevToolsPageInspector).

    with ChromiumPeer(desktop, "https://meet.veq.uz/meeting/abc") as peer:
        peer.page.evaluate("veqCall.stats()")
"""
import pathlib
import subprocess

from .inspector import DevToolsPageInspector, free_port

CHROMIUM = "/usr/bin/chromium"

# Chromium's fake camera and microphone, the camera at 30 frames/s (its own default is 20);
# Qt WebEngine reads the same switch from QTWEBENGINE_CHROMIUM_FLAGS.
FAKE_DEVICES = "--use-fake-device-for-media-stream=fps=30"
# The fake devices, and their prompt answered yes, as the test's environment gives them.
FAKE_MEDIA = (FAKE_DEVICES, "--use-fake-ui-for-media-stream")


def chromium_argv(profile, port, address):
    # Chromium's sandbox refuses root, whom the harness runs as.
    return [CHROMIUM, "--headless", "--no-sandbox", f"--user-data-dir={profile}",
            f"--remote-debugging-port={port}", "--no-first-run", "--no-default-browser-check",
            "--disable-gpu", "--autoplay-policy=no-user-gesture-required", *FAKE_MEDIA, address]


class ChromiumPeer:
    def __init__(self, desktop, address, name="peer"):
        self.root = pathlib.Path(desktop.root) / name
        home = self.root / "home"
        home.mkdir(parents=True, exist_ok=True)
        desktop.trust_test_authority(home, "qt")  # Chromium's own trust store, as Qt's
        self.port = free_port()
        env = dict(desktop.env, HOME=str(home))
        env.pop("DISPLAY", None)
        self._log = open(self.root / "chromium.log", "wb")
        self.proc = subprocess.Popen(chromium_argv(self.root / "profile", self.port, address),
                                     env=env, stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        try:
            self.page = DevToolsPageInspector(self.port, address)
        except BaseException:
            self.close()
            raise

    @property
    def pid(self):
        return self.proc.pid

    def log(self):
        return (self.root / "chromium.log").read_text(errors="replace")

    def close(self):
        page = getattr(self, "page", None)
        if page is not None:
            page.close()
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(10)
        self._log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
