"""Copies of the program: a copy that died, a copy that D-Bus started as a service, the
launcher's activation token carried over to the running copy, and how little a second copy
touches before it hands over."""
import os
import re
import signal
import unittest

from harness import DesktopTestCase, config, roads, wait_until


class CopiesTest(DesktopTestCase):
    def start_first(self, **kw):
        program = self.desktop.start_program(name="first", **kw)
        window = program.wait_window()
        roads.wait_launcher(window)
        return program, window

    def test_after_the_running_copy_is_killed_the_next_start_runs_as_the_first_copy(self):
        first, _ = self.start_first()
        os.kill(first.pid, signal.SIGKILL)
        self.assertEqual(first.wait_exit(), -signal.SIGKILL)

        after = self.desktop.start_program(name="after-kill")
        window = after.wait_window()
        roads.wait_launcher(window)
        self.assertTrue(after.running(), after.stderr())
        # It is the copy that later starts hand over to, and it works.
        third = self.desktop.start_program(name="third")
        self.assertEqual(third.wait_exit(), 0, third.stderr())
        self.assertEqual(third.windows(), [])
        self.assertTrue(after.running(), after.stderr())
        roads.join_from_launcher(window, "after-kill")
        self.service.wait_request(path="/meeting/after-kill")

    def test_a_start_from_a_terminal_while_a_service_copy_idles_opens_the_window(self):
        # D-Bus starts the program by its service file (as a service) and asks nothing of it
        # yet, as when only the name is activated; the reply comes once the name is owned.
        self.desktop.install_program_integration()
        done = self.desktop.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                "--object-path", "/org/freedesktop/DBus", "--method",
                                "org.freedesktop.DBus.StartServiceByName", config.APP_ID, "0")
        self.assertEqual(done.returncode, 0, done.stderr)
        service_copy = self.desktop.program_bus_owner()

        terminal = self.desktop.start_program(name="terminal")
        self.assertEqual(terminal.wait_exit(), 0, terminal.stderr())
        window = self.desktop.window_of()
        roads.wait_launcher(window)
        self.assertEqual(window.pid(), service_copy)
        self.assertEqual(terminal.windows(), [])
        roads.join_from_launcher(window, "after-service")
        self.service.wait_request(path="/meeting/after-service")
        self.assertEqual(self.desktop.program_bus_owner(), service_copy)

    def test_a_second_start_hands_its_launchers_startup_id_to_the_window(self):
        _, window = self.start_first()
        startup_id = f"veq-e2e-launch-{os.getpid()}-{window.id}"
        self.assertNotEqual(window.text_property("_NET_STARTUP_ID"), startup_id)
        window.minimize()
        window.wait_unmapped()

        env = dict(self.desktop.env, DESKTOP_STARTUP_ID=startup_id)
        second = self.desktop.start_program(env=env, name="second")
        self.assertEqual(second.wait_exit(), 0, second.stderr())
        window.wait_viewable()
        wait_until(lambda: window.text_property("_NET_STARTUP_ID") == startup_id, 45,
                   f"the window's _NET_STARTUP_ID to become {startup_id!r} "
                   f"(it is {window.text_property('_NET_STARTUP_ID')!r})")
        wait_until(lambda: self.desktop.active_window() == window.id, 45,
                   "the window to become the active one")
        self.assertNotIn("_NET_WM_STATE_HIDDEN", window.state())

    def test_a_startup_id_that_is_no_utf8_is_dropped_quietly(self):
        first, window = self.start_first()
        window.minimize()
        window.wait_unmapped()

        # Bytes that are no UTF-8 (subprocess writes the lone surrogates back as \xff\xfe).
        env = dict(self.desktop.env, DESKTOP_STARTUP_ID="veq-e2e-launch-\udcff\udcfe")
        second = self.desktop.start_program(env=env, name="second")
        self.assertEqual(second.wait_exit(), 0, second.stderr())
        # The hand-over itself still happens: the window comes back.
        window.wait_viewable()
        for name, program in (("second", second), ("first", first)):
            with self.subTest(copy=name):
                self.assertNotIn("CRITICAL", program.stderr())

    def test_a_second_start_never_connects_to_the_x_server(self):
        display = re.fullmatch(r":(\d+)(\.\d+)?", self.desktop.env["DISPLAY"]).group(1)
        # As strace quotes it: "/tmp/.X11-unix/X1", or @"/tmp/.X11-unix/X1" for the abstract one.
        x_socket = f'/tmp/.X11-unix/X{display}"'
        bus_socket = self.desktop.env["DBUS_SESSION_BUS_ADDRESS"].split("path=", 1)[1].split(",")[0]

        def traced(name):
            trace = self.desktop.root / f"{name}.connect-trace"
            argv = ["-f", "-qq", "-e", "trace=connect", "-o", str(trace), str(config.PROGRAM)]
            return self.desktop.start_program(argv, name=name, executable="/usr/bin/strace"), trace

        # The first copy, traced the same way, shows what a connection to the display
        # looks like in a trace (by path, or by the abstract name of the same path).
        first, first_trace = traced("first")
        window = self.desktop.window_of()
        roads.wait_launcher(window)
        self.assertIn(x_socket, first_trace.read_text(), "the trace shows no X connection at all")

        second, second_trace = traced("second")
        self.assertEqual(second.wait_exit(), 0, second.stderr())
        connects = [line for line in second_trace.read_text().splitlines() if "connect(" in line]
        self.assertTrue(any(bus_socket in line for line in connects),
                        "the second copy never reached the session bus:\n" + "\n".join(connects))
        self.assertEqual([line for line in connects if x_socket in line], [],
                         "the second copy connected to the X server")
        window.wait_viewable()

        window.close()
        self.assertEqual(first.wait_exit(), 0, first.stderr())


if __name__ == "__main__":
    unittest.main()
