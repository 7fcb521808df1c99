"""Builds the Debian package with CPack and reads it back: its control fields and its files.

The package is left in VEQ_PKG_DEB_DIR for the test that installs it."""
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

import layout
from layout import APP_ID, COMMAND

ENV = os.environ
BUILD = pathlib.Path(ENV["VEQ_PKG_BUILD_DIR"])
VERSION = ENV["VEQ_PKG_VERSION"]
OUT = pathlib.Path(ENV["VEQ_PKG_DEB_DIR"])
BINDIR, LIBDIR, DATADIR = ENV["VEQ_PKG_BINDIR"], ENV["VEQ_PKG_LIBDIR"], ENV["VEQ_PKG_DATADIR"]
CPACK = ENV.get("VEQ_PKG_CPACK", "cpack")


def run(*argv, timeout=900):
    done = subprocess.run(argv, capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} failed ({done.returncode}):\n"
                             f"{done.stdout}{done.stderr}")
    return done.stdout


def depends_clauses(field):
    """The Depends field as a set of frozensets of package names (alternatives), versions off."""
    return {frozenset(re.sub(r"\s*\(.*?\)", "", alt).strip() for alt in clause.split("|"))
            for clause in field.split(",")}


class DebianPackageTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        OUT.mkdir(parents=True)
        run(CPACK, "-G", "DEB", "--config", str(BUILD / "CPackConfig.cmake"), "-B", str(OUT))
        arch = run("dpkg", "--print-architecture").strip()
        cls.deb = OUT / f"veq-meet_{VERSION}_{arch}.deb"
        cls.arch = arch

    def field(self, name):
        return run("dpkg-deb", "--field", str(self.deb), name).strip()

    def test_control_fields(self):
        self.assertTrue(self.deb.is_file(), f"no {self.deb.name} in {sorted(os.listdir(OUT))}")
        for name, value in (("Package", "veq-meet"), ("Version", VERSION),
                            ("Architecture", self.arch), ("Section", "net"),
                            ("Priority", "optional"), ("Homepage", "https://meet.veq.uz")):
            with self.subTest(field=name):
                self.assertEqual(self.field(name), value)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        self.assertEqual(self.field("Description").splitlines()[0], "VEQ Meet desktop")

        depends = depends_clauses(self.field("Depends"))
        # Ours, then what dpkg-shlibdeps must have found: the starter links GLib, the
        # application module GTK, the web engine and what it uses of its own.
        for clause in ({"libglib2.0-bin"}, {"xdg-utils"},
                       {"default-dbus-session-bus", "dbus-session-bus"},
                       {"libc6"}, {"libglib2.0-0"}, {"libgtk-3-0"}, {"libwebkit2gtk-4.1-0"},
                       {"libjson-glib-1.0-0"}, {"libdbusmenu-glib4"}, {"libbrotli1"},
                       {"libicu72"}):
            with self.subTest(depends=sorted(clause)):
                self.assertIn(frozenset(clause), depends)

    def test_files_and_service_command(self):
        listing = run("dpkg-deb", "--contents", str(self.deb)).splitlines()
        paths, links = set(), {}
        for line in listing:
            # mode owner size date time path [-> target]
            mode, path = line.split()[0], line.split(None, 5)[5]
            if mode.startswith("d"):
                continue
            if mode.startswith("l"):
                path, target = path.split(" -> ")
                links[path] = target
            paths.add(path.removeprefix("./"))
        modules = layout.modules_beside(BUILD / COMMAND)
        self.assertEqual(paths, {f"usr/{p}" for p in
                                 layout.expected_paths(BINDIR, LIBDIR, DATADIR, modules)})
        self.assertEqual(links, {f"./usr/{BINDIR}/{COMMAND}": f"../{LIBDIR}/veq-meet/{COMMAND}"})

        with tempfile.TemporaryDirectory() as root:
            run("dpkg-deb", "--extract", str(self.deb), root)
            service = layout.read_ini(
                pathlib.Path(root, "usr", DATADIR, "dbus-1", "services", f"{APP_ID}.service"),
                "D-BUS Service")
            self.assertEqual(service["Exec"], f"/usr/{BINDIR}/{COMMAND} --gapplication-service")
            # Stripped: a package of debug information would be ten times the size.
            program = pathlib.Path(root, "usr", LIBDIR, "veq-meet", COMMAND)
            sections = run("readelf", "--section-headers", "--wide", str(program))
            self.assertNotIn(".debug_info", sections)


if __name__ == "__main__":
    unittest.main()
