"""The signals with which a desktop session, a service manager or a terminal ends a program
(SIGTERM, SIGHUP, SIGINT) end a start in order, with status 0, wherever the start is held up:
at the session bus, at a running copy that does not answer the hand-over, at the display."""
import os
import signal
import socket
import unittest

from harness import DesktopTestCase, roads, wait_until

SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


class SilentServer:
    """A Unix socket that takes connections and what is sent on them, and never answers."""

    def __init__(self, path):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(str(path))
        self.listener.listen(8)
        self.listener.settimeout(60)
        self.clients = []

    def wait_client(self):
        """Waits until a client has connected and sent its first bytes; keeps it waiting."""
        client, _ = self.listener.accept()
        self.clients.append(client)
        client.settimeout(60)
        if not client.recv(64):
            raise AssertionError("the client left without a word")

    def close(self):
        for client in self.clients:
            client.close()
        self.listener.close()


class StartSignalsTest(DesktopTestCase):
    def silent_server(self, path):
        server = SilentServer(path)
        self.addCleanup(server.close)
        return server

    def end_held_starts(self, env, wait_held):
        """Starts the program once for each signal with env, waits until wait_held says the
        start is held up, sends the signal and expects status 0."""
        for number, ending in enumerate(SIGNALS):
            with self.subTest(signal=ending.name):
                program = self.desktop.start_program(env=env, name=f"held-{number}")
                wait_held(program)
                self.assertTrue(program.running(), program.stderr())
                program.proc.send_signal(ending)
                self.assertEqual(program.wait_exit(), 0, program.stderr())

    def test_a_start_held_at_the_session_bus(self):
        bus = self.silent_server(self.desktop.root / "silent-bus")
        address = f"unix:path={bus.listener.getsockname()}"
        env = dict(self.desktop.env, DBUS_SESSION_BUS_ADDRESS=address)
        self.end_held_starts(env, lambda program: bus.wait_client())

    def test_a_later_start_held_at_a_running_copy_that_does_not_answer(self):
        first = self.desktop.start_program(name="first")
        roads.wait_launcher(first.wait_window())
        # Stopped, the running copy is sent the later copy's command line but never answers.
        os.kill(first.pid, signal.SIGSTOP)
        self.addCleanup(os.kill, first.pid, signal.SIGCONT)
        self.end_held_starts(None, lambda program: wait_until(
            lambda: self.desktop.has_bus_connection(program.pid), 60,
            "the later copy to reach the session bus"))

    def test_a_first_start_held_at_the_display(self):
        number = next(n for n in range(50, 100) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        display = self.silent_server(f"/tmp/.X11-unix/X{number}")
        env = dict(self.desktop.env, DISPLAY=f":{number}")
        self.end_held_starts(env, lambda program: display.wait_client())


if __name__ == "__main__":
    unittest.main()
