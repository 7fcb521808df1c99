"""The engine's sandbox for an ordinary user. Every other scenario runs the program as root (the
harness makes namespaces), where Chromium's sandbox refuses to start, so the harness turns it
off there for Qt WebEngine through the engine's own variable. Here the program runs as a user
who is not root, with a home, runtime folder and session bus of their own, on the same display,
with nothing turned off: the engine's process that runs the pages has a seccomp filter on its
system calls and a user namespace of its own."""
import os
import pathlib
import shutil
import tempfile
import unittest

from harness import DesktopTestCase, config, roads, wait_until
from harness.processes import WEB_PROCESS, arguments, descendants

# An account with no rights of its own, on every Debian system.
USER, UID = "nobody", 65534


def _status(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(f"{field}:"):
                return line.split()[1:]
    return []


def _user_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/user")


class SandboxTest(DesktopTestCase):
    def user_environment(self):
        """A home and folders owned by the user, and an environment naming them and the
        desktop's display (the X server takes local clients of any user)."""
        home = pathlib.Path(tempfile.mkdtemp(prefix="ordinary-user-", dir="/tmp"))
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        folders = {"XDG_CONFIG_HOME": home / ".config", "XDG_DATA_HOME": home / ".local/share",
                   "XDG_CACHE_HOME": home / ".cache", "XDG_RUNTIME_DIR": home / "runtime"}
        for folder in folders.values():
            folder.mkdir(parents=True, mode=0o700)
        self.desktop.trust_test_authority(home)
        for folder, subfolders, files in os.walk(home):
            for path in [folder, *(os.path.join(folder, f) for f in files)]:
                os.chown(path, UID, UID)
        env = {name: self.desktop.env[name] for name in
               ("PATH", "LANG", "DISPLAY", "XDG_SESSION_TYPE", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS")}
        env.update({name: str(path) for name, path in folders.items()},
                   HOME=str(home), USER=USER, LOGNAME=USER, SHELL="/bin/sh")
        return env

    def test_the_page_process_of_an_ordinary_user_runs_confined(self):
        env = self.user_environment()
        # Its own session bus, as a person's login has; the desktop's belongs to root.
        program = self.desktop.start_program(
            executable="/usr/bin/setpriv",
            argv=[f"--reuid={UID}", f"--regid={UID}", "--clear-groups", "--",
                  "dbus-run-session", "--", str(config.PROGRAM)], env=env)
        window = self.desktop.window_of()
        roads.wait_launcher(window)
        self.screenshot("launcher")
        ours = window.pid()
        self.assertEqual(_status(ours, "Uid")[0], str(UID))

        def engine_processes():
            return [pid for pid, command in descendants(program.pid)
                    if command == WEB_PROCESS.command] or None
        engine = wait_until(engine_processes, 60, f"the engine's processes ({WEB_PROCESS.command})")
        for pid in engine:
            self.assertNotIn("--no-sandbox", arguments(pid))
        # Seccomp 2: a filter on the process's system calls.
        confined = [pid for pid in engine if _status(pid, "Seccomp") == ["2"]
                    and _user_namespace(pid) != _user_namespace(ours)]
        self.assertTrue(confined, {pid: (_status(pid, "Seccomp"), _user_namespace(pid),
                                         arguments(pid)[:3]) for pid in engine})


if __name__ == "__main__":
    unittest.main()
