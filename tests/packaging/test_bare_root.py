"""The packages on a clean Debian system: installed with apt into a bare root with only what they
declare (the shared package alone, for which apt picks the Qt WebEngine engine, or with the
WebKitGTK engine asked for by name), the program started there on a test desktop (X server,
session bus and status-bar host of the harness, reached through their sockets) draws its
launcher, joins a room of the stand-in service, shows its tray menu and quits; then the purge
of the shared package takes the engine with it and leaves nothing behind.

The X server, the bus and the tray host run outside the root on purpose: they are the person's
desktop, not the package's dependencies. Everything the program and its web processes load
comes from the root, so a library missing from the package's dependencies is missing there."""
import os
import pathlib
import re
import shutil
import subprocess
import time
import unittest

import bare_root
from layout import APP_ID, COMMAND, ENGINES, PACKAGE, engine_package

ENV = os.environ
FOLDER = pathlib.Path(ENV["VEQ_PKG_BARE_ROOT_DIR"])
ENGINE = ENV["VEQ_PKG_ENGINE"]
# Every package `make package` made is on offer; apt is asked for the shared package, and for
# an engine only when it is not the one apt takes by itself (the first of the alternatives).
DEBS = sorted(pathlib.Path(ENV["VEQ_PKG_DEB_DIR"]).glob(f"*_{ENV['VEQ_PKG_VERSION']}_*.deb"))
ASKED = [PACKAGE] + ([engine_package(ENGINE)] if ENGINE != ENGINES[0] else [])
ROOT = bare_root.prepare(DEBS, ASKED, FOLDER)

# The harness's namespaces are made after the root, which they see at the same path.
from harness import DesktopTestCase, roads  # noqa: E402

SHOW, QUIT = "Ko\u02bbrsatish", "Chiqish"
# The dynamic loader's record of a library opened while running (LD_DEBUG=files).
LOADED = re.compile(r"file=(\S+) \[\d+\];\s+dynamically loaded by (\S+) ")


class BareRootTest(DesktopTestCase):
    tray_host = True

    def in_root(self, *argv, timeout=300):
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8",
               "DEBIAN_FRONTEND": "noninteractive"}
        return subprocess.run(bare_root.command(ROOT, *argv), env=env, capture_output=True,
                              text=True, timeout=timeout, stdin=subprocess.DEVNULL)

    def installed(self, package):
        status = self.in_root("dpkg-query", "--show", "--showformat=${db:Status-Status}",
                              package)
        return status.stdout == "installed"

    def test_runs_on_what_it_declares_and_purges_clean(self):
        self.assertEqual([e for e in ENGINES if self.installed(engine_package(e))], [ENGINE])
        self.files = set()
        for package in (PACKAGE, engine_package(ENGINE)):
            listed = self.in_root("dpkg-query", "--listfiles", package)
            self.assertEqual(listed.returncode, 0, listed.stderr)
            self.files |= {p for p in listed.stdout.splitlines() if p.startswith("/")}
        loads = self.desktop.root / "ld-debug"
        loads.mkdir()
        with self.subTest("run"):
            self.run_program(dict(self.desktop.env, LD_DEBUG="files",
                                  LD_DEBUG_OUTPUT=str(loads / "ld")))
        for program in self.desktop.programs:
            program.stop()
        with self.subTest("libraries opened by name"):
            self.assertEqual(self.loaded_by_name(loads), [])
        with self.subTest("purge"):
            self.purge()
        if not self._failed():
            bare_root.remove(ROOT)

    def run_program(self, env):
        started = time.monotonic()
        command = bare_root.command(ROOT, f"/usr/bin/{COMMAND}")
        program = self.desktop.start_program(executable=shutil.which(command[0]),
                                             argv=command[1:], env=env)
        window = program.wait_window(timeout=90)
        roads.wait_launcher(window, timeout=60)
        self.screenshot("launcher")
        item = self.desktop.tray.wait_item()
        self.assertEqual([e.get("label") for e in item.menu()], [SHOW, QUIT])

        roads.join_from_launcher(window, "123456789")
        self.service.wait_request(path="/meeting/123-456-789")
        self.service.wait_report(event="load", href=lambda h: "/meeting/123-456-789" in h)
        self.screenshot("room")

        item.choose(QUIT)
        self.assertEqual(program.wait_exit(), 0, program.stderr())
        print(f"\nthe program's run in the bare root took {time.monotonic() - started:.0f} s")

    def loaded_by_name(self, loads):
        """Libraries a file of the package opened while running, other than its own modules:
        dpkg-shlibdeps cannot see them, so no dependency brings them to a clean system."""
        text = "".join(p.read_text(errors="replace") for p in loads.iterdir())
        text += "".join(program.stderr() for program in self.desktop.programs)
        return sorted({f"{library} by {loader}" for library, loader in LOADED.findall(text)
                       if loader in self.files and library not in self.files})

    def purge(self):
        started = time.monotonic()
        # The packages' files, and their own folders: the program's and the documentation's.
        owned = [p for p in self.files if not (ROOT / p[1:]).is_dir()
                 or p.startswith(f"/usr/lib/{PACKAGE}")
                 or pathlib.PurePath(p).name.startswith(PACKAGE)]
        # The desktop database and the icon cache know the package before, so that their
        # forgetting it counts. The icon cache is GTK's (gtk-update-icon-cache), made only where
        # the engine brought GTK: not for Qt WebEngine.
        caches = {"usr/share/applications/mimeinfo.cache"}
        if ENGINE == "webkit":
            caches.add("usr/share/icons/hicolor/icon-theme.cache")
        self.assertLessEqual(caches, set(self.mentions()))

        done = self.in_root("apt-get", "purge", "--yes", PACKAGE)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        print(f"\nthe purge took {time.monotonic() - started:.0f} s")

        for package in (PACKAGE, engine_package(ENGINE)):
            self.assertFalse(self.installed(package), package)
        self.assertEqual([p for p in owned if os.path.lexists(ROOT / p[1:])], [])
        self.assertEqual(sorted(p.name for p in (ROOT / "var/lib/dpkg/info").glob(f"{PACKAGE}*")),
                         [])
        self.assertEqual(self.mentions(), [])

    def mentions(self):
        """Files of the system, outside the package manager's own records and logs, that name
        the package or its application id: menus, link handlers, caches, configuration."""
        done = subprocess.run(
            ["grep", "--recursive", "--files-with-matches", "--fixed-strings",
             "--exclude-dir=dpkg", "--exclude-dir=apt", "-e", APP_ID, "-e", PACKAGE,
             "usr", "etc", "var/lib"],
            cwd=ROOT, capture_output=True, text=True, timeout=300)
        self.assertIn(done.returncode, (0, 1), done.stderr)
        return sorted(done.stdout.split())


if __name__ == "__main__":
    unittest.main()
