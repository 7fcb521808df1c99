"""The Debian package as `make package` makes it (debian/rules through dpkg-buildpackage; the test
packaging.deb_build makes it into VEQ_PKG_DEB_DIR), read back as Debian's own tools read it: its
control fields, its files, lintian and hardening-check."""
import math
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
DEB = pathlib.Path(ENV["VEQ_PKG_DEB"])
BINDIR, LIBDIR, DATADIR = ENV["VEQ_PKG_BINDIR"], ENV["VEQ_PKG_LIBDIR"], ENV["VEQ_PKG_DATADIR"]

# The libraries the program's own code calls, by file name as the dynamic loader finds them.
# Whether a module links one or opens it while running, the package must depend on the package
# that holds it; dpkg-shlibdeps can only name it from a module's link.
LIBRARIES = ("libglib-2.0.so.0", "libgio-2.0.so.0", "libgtk-3.so.0", "libwebkit2gtk-4.1.so.0",
             "libjson-glib-1.0.so.0", "libdbusmenu-glib.so.4", "libbrotlidec.so.1",
             "libicuuc.so.[0-9]*")
# Packages that no file of the package uses (the browser is opened through GIO).
UNUSED = ("xdg-utils",)


def run(*argv, timeout=900, **kw):
    done = subprocess.run(argv, capture_output=True, text=True, timeout=timeout, **kw)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, argv))} failed ({done.returncode}):\n"
                             f"{done.stdout}{done.stderr}")
    return done.stdout


def relation_clauses(field):
    """A relation field as a set of frozensets of package names (alternatives), versions and
    architectures off."""
    if not field:
        return set()
    return {frozenset(re.sub(r"\s*\(.*?\)|:\S+", "", alt).strip() for alt in clause.split("|"))
            for clause in field.split(",")}


def package_holding(library):
    """The installed package that holds a library file of that name (a glob)."""
    found = run("dpkg-query", "--search", f"*/{library}")
    names = {line.split(":")[0] for line in found.splitlines()}
    if len(names) != 1:
        raise AssertionError(f"{library} is in {sorted(names)}, wanted one package")
    return names.pop()


class DebianPackageTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.arch = run("dpkg", "--print-architecture").strip()
        cls.deb = DEB
        cls.root = pathlib.Path(tempfile.mkdtemp(prefix="veq-deb-"))
        run("dpkg-deb", "--extract", str(cls.deb), str(cls.root))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def field(self, name):
        return run("dpkg-deb", "--field", str(self.deb), name).strip()

    def elf_files(self):
        return sorted(p for p in self.root.rglob("*")
                      if p.is_file() and not p.is_symlink() and layout.is_elf(p, (2, 3)))

    def test_control_fields(self):
        for name, value in (("Package", "veq-meet"), ("Version", VERSION),
                            ("Architecture", self.arch), ("Section", "net"),
                            ("Priority", "optional"), ("Homepage", "https://meet.veq.uz"),
                            ("Suggests", "gnome-shell-extension-appindicator")):
            with self.subTest(field=name):
                self.assertEqual(self.field(name), value)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        self.assertEqual(self.field("Description").splitlines()[0], "VEQ Meet desktop")

        depends = relation_clauses(self.field("Depends"))
        self.assertIn(frozenset({"default-dbus-session-bus", "dbus-session-bus"}), depends)
        # The desktop entry's Exec line runs gapplication.
        self.assertIn(frozenset({"libglib2.0-bin"}), depends)
        for library in LIBRARIES:
            with self.subTest(library=library):
                self.assertIn(frozenset({package_holding(library)}), depends)
        named = set().union(*depends)
        for package in UNUSED:
            with self.subTest(unused=package):
                self.assertNotIn(package, named)

    def test_installed_size_is_what_the_files_take(self):
        # In KiB, as dpkg counts: each file rounded up to a whole KiB, each folder and link one.
        taken = 0
        for path in [self.root, *self.root.rglob("*")]:
            if path.is_file() and not path.is_symlink():
                taken += math.ceil(path.stat().st_size / 1024)
            else:
                taken += 1
        self.assertAlmostEqual(int(self.field("Installed-Size")), taken, delta=taken // 100)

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
        installed = layout.expected_paths(BINDIR, LIBDIR, DATADIR, modules)
        # Manual pages and the changelog compressed, as Debian's policy asks.
        expected = {f"usr/{p}.gz" if "/man/" in p else f"usr/{p}" for p in installed}
        expected |= {f"usr/{DATADIR}/doc/veq-meet/copyright",
                     f"usr/{DATADIR}/doc/veq-meet/changelog.gz",
                     # The desktop entry's command, gapplication, is another package's.
                     f"usr/{DATADIR}/lintian/overrides/veq-meet"}
        self.assertEqual(paths, expected)
        self.assertEqual(links, {f"./usr/{BINDIR}/{COMMAND}": f"../{LIBDIR}/veq-meet/{COMMAND}"})

        service = layout.read_ini(
            self.root / "usr" / DATADIR / "dbus-1" / "services" / f"{APP_ID}.service",
            "D-BUS Service")
        self.assertEqual(service["Exec"], f"/usr/{BINDIR}/{COMMAND} --gapplication-service")
        # Stripped: a package of debug information would be ten times the size.
        for elf in self.elf_files():
            with self.subTest(elf=elf.name):
                sections = run("readelf", "--section-headers", "--wide", str(elf))
                self.assertNotIn(".debug_info", sections)

    def test_lintian_reports_no_error_or_warning(self):
        done = subprocess.run(["lintian", "--fail-on", "error,warning", "--tag-display-limit",
                               "0", str(self.deb)], capture_output=True, text=True, timeout=600)
        tags = [line for line in done.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual((done.returncode, tags), (0, []), done.stdout + done.stderr)

    def test_binaries_are_hardened(self):
        # As built, so as shipped: stripping must keep what hardening-check reads.
        elves = self.elf_files()
        self.assertTrue(elves)
        self.assertEqual(layout.hardening_failures(elves), {})

if __name__ == "__main__":
    unittest.main()
