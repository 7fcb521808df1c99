"""The base of every scenario: a fresh desktop per test, and on failure the evidence."""
import re
import sys
import unittest

from . import config, roads
from .desktop import Desktop


LAUNCHER = "veqapp://localhost/"


class DesktopTestCase(unittest.TestCase):
    """self.desktop is a running Desktop; self.service its stand-in meeting service."""

    maxDiff = None
    # Whether the desktop has a status-bar host (without one the program has no tray).
    tray_host = False
    # The kind of session: Desktop runs X11; wayland.WaylandDesktop a Wayland compositor.
    desktop_class = Desktop

    def setUp(self):
        self.artifacts = config.ARTIFACTS / re.sub(r"[^A-Za-z0-9_.-]+", "_", self.id())
        self.artifacts.mkdir(parents=True, exist_ok=True)
        self.desktop = self.desktop_class(self.id(), tray_host=self.tray_host)
        self.desktop.__enter__()
        self.addCleanup(self.desktop.close)
        # Added last so it runs first, while the desktop and the program still exist.
        self.addCleanup(self._evidence_on_failure)
        self.service = self.desktop.service

    def start_on_launcher(self, env=None):
        """Starts the program (with env in place of the desktop's environment, if given) and
        waits for its launcher to be drawn; returns the program and its window."""
        program = self.desktop.start_program(env=env)
        window = program.wait_window()
        roads.wait_launcher(window)
        return program, window

    def start_with_inspector(self):
        """Starts the program on its launcher with the engine's remote inspector listening;
        returns the program, its window and the launcher's page in the inspector (closed when
        the test ends)."""
        from . import inspector
        port = inspector.free_port()
        program, window = self.start_on_launcher(
            env=dict(self.desktop.env, **inspector.environment(port)))
        launcher = inspector.PageInspector(port, LAUNCHER)
        self.addCleanup(launcher.close)
        return program, window, launcher

    def screenshot(self, name):
        return self.desktop.screenshot(self.artifacts / f"{name}.png")

    def _failed(self):
        # The result records failures as they happen, subtests' included; the outcome's
        # own success flag is reset for each cleanup and cannot tell.
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is None:
            return True
        return any(getattr(test, "test_case", test) is self
                   for test, _ in list(result.failures) + list(result.errors))

    def _evidence_on_failure(self):
        if not self._failed():
            return
        out = [f"\n======== evidence for {self.id()} ========"]
        try:
            out.append(f"screenshot at failure: {self.screenshot('failure')}")
        except Exception as e:  # the display server may be what failed
            out.append(f"no screenshot: {e}")
        for name, text in self.desktop.session_logs():
            out.append(f"--- {name} ---")
            out.append(text or "(empty)")
        out.append("--- requests and reports, in order ---")
        out.append(self.service.format_log())
        browser = self.desktop.browser_urls()
        out.append("--- default browser received ---")
        out.append("\n".join(browser) if browser else "(nothing)")
        for program in self.desktop.programs:
            state = "running" if program.running() else f"exit status {program.proc.returncode}"
            out.append(f"--- {program.stderr_path.name} ({state}) ---")
            out.append(program.stderr() or "(empty)")
            (self.artifacts / program.stderr_path.name).write_text(program.stderr())
        bus_log = self.desktop.root / "dbus.log"
        if bus_log.exists() and bus_log.stat().st_size:
            out.append("--- session bus (and the programs it started) ---")
            out.append(bus_log.read_text(errors="replace")[-4000:])
        for tray_log in sorted(self.desktop.root.glob("tray-*.log")):
            if tray_log.stat().st_size:
                out.append(f"--- status-bar host ({tray_log.name}) ---")
                out.append(tray_log.read_text(errors="replace")[-3000:])
        # The service's log holds what hostile pages sent, lone surrogates included.
        (self.artifacts / "service.log").write_text(self.service.format_log() + "\n",
                                                    errors="backslashreplace")
        sys.stderr.write(("\n".join(out) + "\n").encode(errors="backslashreplace")
                         .decode(errors="replace"))


class TrayTestCase(DesktopTestCase):
    """The program running on its launcher, with a status-bar host and its icon up:
    self.program, self.window, self.item (the icon, as the host sees it)."""

    tray_host = True

    def setUp(self):
        super().setUp()
        self.program, self.window = self.start_on_launcher()
        self.item = self.desktop.tray.wait_item()

    def hide_by_closing(self):
        """Closes the window on the launcher, which hides it into the tray."""
        self.window.close()
        self.window.wait_unmapped()
        self.assertTrue(self.window.exists())
        self.assertTrue(self.program.running())
