"""The installed packages (the shared one and this tree's engine) on a desktop: the command on
PATH starts the program with its engine, veqmeet: links find it through the desktop database and
D-Bus activation, and only one copy runs."""
import os
import pathlib
import shutil
import unittest

import install_sandbox

install_sandbox.enter(os.environ["VEQ_PKG_DEB"], os.environ["VEQ_PKG_ENGINE_DEB"])

# The harness's namespaces are made after the install and see it.
from harness import DesktopTestCase, Window, config, roads, wait_until  # noqa: E402

from layout import APP_ID, APP_MODULE, COMMAND, engine_modules  # noqa: E402

TITLE = "VEQ Meet"
PRIVATE_DIR = pathlib.Path("/usr/lib/veq-meet")
PROGRAM = PRIVATE_DIR / COMMAND


def processes_mapping(path):
    """Pids of the processes that have the file mapped."""
    pids = []
    for proc in pathlib.Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            if str(path) in (proc / "maps").read_text():
                pids.append(int(proc.name))
        except OSError:  # ended meanwhile
            continue
    return pids


def executable_of(pid):
    return pathlib.Path(os.readlink(f"/proc/{pid}/exe"))


class InstalledProgramTest(DesktopTestCase):
    def windows(self):
        return [w for w in self.desktop.x11.search("--all", "--name", f"^{TITLE}$")]

    def wait_one_window(self):
        def viewable():
            found = [Window(self.desktop.x11, w) for w in self.windows()]
            return [w for w in found if w.is_viewable()] or None
        return wait_until(viewable, 40, f"a viewable window titled {TITLE!r}")

    def bus_owner_pid(self):
        done = self.desktop.run(
            "gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
            "--object-path", "/org/freedesktop/DBus",
            "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", APP_ID)
        self.assertEqual(done.returncode, 0, done.stderr)
        # "(uint32 1234,)"
        return int(done.stdout.strip().strip("(),").split()[1])

    def test_links_are_ours_by_the_desktop_database(self):
        done = self.desktop.run("xdg-mime", "query", "default", "x-scheme-handler/veqmeet")
        self.assertEqual((done.returncode, done.stdout.strip()), (0, f"{APP_ID}.desktop"),
                         done.stderr)

    def test_command_on_path_starts_the_program_with_its_module(self):
        command = shutil.which(COMMAND, path=self.desktop.env["PATH"])
        self.assertEqual(command, f"/usr/bin/{COMMAND}")
        program = self.desktop.start_program(executable=command)
        window = program.wait_window(TITLE, timeout=40)
        # The launcher page drawn: the embedded assets and the web process work as installed.
        roads.wait_launcher(window, timeout=40)
        self.screenshot("installed-command")
        self.assertEqual(executable_of(window.pid()), PROGRAM)
        # The modules come from the program's own folder, reached through the command's
        # symlink: the application module in the program, WebKitGTK's bridge in its web
        # process (Qt WebEngine loads no module of ours into its processes).
        self.assertIn(program.pid, processes_mapping(PRIVATE_DIR / APP_MODULE))
        for module in engine_modules(config.ENGINE):
            if module == APP_MODULE:
                continue
            bridge = PRIVATE_DIR / module
            users = wait_until(lambda: processes_mapping(bridge), 30,
                               f"a web process to load {bridge}")
            self.assertNotIn(program.pid, users, "the bridge belongs in the web process only")
            for user in users:
                self.assertNotIn(user, processes_mapping(PRIVATE_DIR / APP_MODULE),
                                 "the application module belongs in the program only")

    def test_a_link_starts_the_program_once(self):
        # As a click on a link does on GNOME: GIO asks the desktop database, whose entry asks
        # D-Bus, which starts the program as a service.
        self.assertEqual(self.windows(), [])
        done = self.desktop.open_uri("veqmeet://open")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        [window] = self.wait_one_window()
        roads.wait_launcher(window, timeout=40)
        self.screenshot("installed-link")
        pid = window.pid()
        self.assertEqual(executable_of(pid), PROGRAM)
        self.assertEqual(self.bus_owner_pid(), pid)

        # A second link through xdg-open, which on a desktop it does not know runs the entry's
        # Exec line, and the menu entry started both ways (activated over D-Bus, and by its Exec
        # line), reach the running copy.
        for argv in (["xdg-open", "veqmeet://open"], ["gapplication", "launch", APP_ID],
                     [COMMAND]):
            with self.subTest(argv=argv):
                done = self.desktop.run(*argv, timeout=60)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertEqual(len(self.wait_one_window()), 1)
                self.assertEqual(self.bus_owner_pid(), pid)
                copies = [p for p in processes_mapping(PROGRAM) if executable_of(p) == PROGRAM]
                self.assertEqual(copies, [pid])

if __name__ == "__main__":
    unittest.main()
