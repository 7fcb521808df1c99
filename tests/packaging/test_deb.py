"""The Debian packages as `make package` makes them (debian/rules through dpkg-buildpackage; the
test packaging.deb_build makes them into VEQ_PKG_DEB_DIR): the shared package and the package of
this tree's engine, read back as Debian's own tools read them: their control fields, their
files, lintian and hardening-check."""
import math
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

import layout
from layout import APP_ID, COMMAND, PACKAGE, VIRTUAL_ENGINE, engine_modules, engine_package

ENV = os.environ
BUILD = pathlib.Path(ENV["VEQ_PKG_BUILD_DIR"])
VERSION = ENV["VEQ_PKG_VERSION"]
ENGINE = ENV["VEQ_PKG_ENGINE"]
ENGINE_PACKAGE = engine_package(ENGINE)
DEBS = {PACKAGE: pathlib.Path(ENV["VEQ_PKG_DEB"]),
        ENGINE_PACKAGE: pathlib.Path(ENV["VEQ_PKG_ENGINE_DEB"])}
BINDIR, LIBDIR, DATADIR = ENV["VEQ_PKG_BINDIR"], ENV["VEQ_PKG_LIBDIR"], ENV["VEQ_PKG_DATADIR"]

# The libraries each package's own code calls, by file name as the dynamic loader finds them.
# Whether a binary links one or opens it while running, the package must depend on the package
# that holds it; dpkg-shlibdeps can only name it from a binary's link.
_SHELL_LIBRARIES = ("libglib-2.0.so.0", "libgio-2.0.so.0", "libjson-glib-1.0.so.0",
                    "libdbusmenu-glib.so.4", "libbrotlidec.so.1", "libicuuc.so.[0-9]*")
LIBRARIES = {
    PACKAGE: ("libglib-2.0.so.0", "libgio-2.0.so.0"),
    engine_package("webkit"): _SHELL_LIBRARIES + ("libgtk-3.so.0", "libwebkit2gtk-4.1.so.0"),
    engine_package("qt"): _SHELL_LIBRARIES + (
        "libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6", "libQt6WebEngineCore.so.6",
        "libQt6WebEngineWidgets.so.6", "libxcb.so.1"),
}
# What a package needs that no binary links: Qt WebEngine's helper process, started by path, and
# Qt's Wayland platform, loaded by name.
STARTED = {engine_package("webkit"): (),
           engine_package("qt"): ("libqt6webenginecore6-bin", "qt6-wayland")}
# Packages that no file of the packages uses (the browser is opened through GIO).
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


class DebianPackagesTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.arch = run("dpkg", "--print-architecture").strip()
        cls.roots = {}
        for name, deb in DEBS.items():
            cls.roots[name] = pathlib.Path(tempfile.mkdtemp(prefix=f"{name}-"))
            run("dpkg-deb", "--extract", str(deb), str(cls.roots[name]))

    @classmethod
    def tearDownClass(cls):
        for root in cls.roots.values():
            shutil.rmtree(root, ignore_errors=True)

    def field(self, package, name):
        return run("dpkg-deb", "--field", str(DEBS[package]), name).strip()

    def elf_files(self, package):
        return sorted(p for p in self.roots[package].rglob("*")
                      if p.is_file() and not p.is_symlink() and layout.is_elf(p, (2, 3)))

    def test_control_fields(self):
        for package in DEBS:
            for name, value in (("Package", package), ("Version", VERSION),
                                ("Architecture", self.arch), ("Section", "net"),
                                ("Priority", "optional"), ("Homepage", "https://meet.veq.uz")):
                with self.subTest(package=package, field=name):
                    self.assertEqual(self.field(package, name), value)
            self.assertRegex(self.field(package, "Maintainer"), r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
            self.assertTrue(self.field(package, "Description").startswith("VEQ Meet desktop"))
        self.assertEqual(self.field(PACKAGE, "Suggests"), "gnome-shell-extension-appindicator")

        depends = relation_clauses(self.field(PACKAGE, "Depends"))
        self.assertIn(frozenset({"default-dbus-session-bus", "dbus-session-bus"}), depends)
        # One engine or the other, of this very version; apt takes the first, Qt WebEngine.
        engines = [clause.strip() for clause in self.field(PACKAGE, "Depends").split(",")
                   if VIRTUAL_ENGINE in clause]
        self.assertEqual(engines, [" | ".join(f"{engine_package(e)} (= {VERSION})"
                                              for e in layout.ENGINES)])

        # Each engine package stands in for the other: the same files at the same paths.
        for name in ("Provides", "Conflicts", "Replaces"):
            with self.subTest(field=name):
                self.assertEqual(self.field(ENGINE_PACKAGE, name), VIRTUAL_ENGINE)
        engine_depends = self.field(ENGINE_PACKAGE, "Depends")
        self.assertIn(f"{PACKAGE} (= {VERSION})", [c.strip() for c in engine_depends.split(",")])
        for package in STARTED[ENGINE_PACKAGE]:
            self.assertIn(frozenset({package}), relation_clauses(engine_depends))

        # The desktop entry's Exec line runs gapplication.
        self.assertIn(frozenset({"libglib2.0-bin"}), relation_clauses(self.field(PACKAGE, "Depends")))
        for package in DEBS:
            named = set().union(*relation_clauses(self.field(package, "Depends")))
            for library in LIBRARIES[package]:
                with self.subTest(package=package, library=library):
                    self.assertIn(package_holding(library), named)
            for unused in UNUSED:
                with self.subTest(package=package, unused=unused):
                    self.assertNotIn(unused, named)

    def test_installed_size_is_what_the_files_take(self):
        # In KiB, as dpkg counts: each file rounded up to a whole KiB, each folder and link one.
        for package, root in self.roots.items():
            taken = 0
            for path in [root, *root.rglob("*")]:
                if path.is_file() and not path.is_symlink():
                    taken += math.ceil(path.stat().st_size / 1024)
                else:
                    taken += 1
            with self.subTest(package=package):
                self.assertAlmostEqual(int(self.field(package, "Installed-Size")), taken,
                                       delta=taken // 100)

    def contents(self, package):
        """(paths of files and links, {link: target}) of a package, folders left out."""
        paths, links = set(), {}
        for line in run("dpkg-deb", "--contents", str(DEBS[package])).splitlines():
            # mode owner size date time path [-> target]
            mode, path = line.split()[0], line.split(None, 5)[5]
            if mode.startswith("d"):
                continue
            if mode.startswith("l"):
                path, target = path.split(" -> ")
                links[path] = target
            paths.add(path.removeprefix("./"))
        return paths, links

    def test_files_and_service_command(self):
        private = f"usr/{LIBDIR}/veq-meet"
        modules = engine_modules(ENGINE)
        # The engine package's modules are those the build's program loads.
        self.assertLessEqual(set(modules), set(layout.modules_beside(BUILD / COMMAND)))
        installed = layout.expected_paths(BINDIR, LIBDIR, DATADIR, [])
        # Manual pages and the changelog compressed, as Debian's policy asks.
        expected = {PACKAGE: {f"usr/{p}.gz" if "/man/" in p else f"usr/{p}" for p in installed},
                    ENGINE_PACKAGE: {f"{private}/{m}" for m in modules}}
        for package, paths in expected.items():
            paths |= {f"usr/{DATADIR}/doc/{package}/copyright",
                      f"usr/{DATADIR}/doc/{package}/changelog.gz"}
        # The desktop entry's command, gapplication, is another package's.
        expected[PACKAGE].add(f"usr/{DATADIR}/lintian/overrides/veq-meet")
        for package in DEBS:
            paths, links = self.contents(package)
            with self.subTest(package=package):
                self.assertEqual(paths, expected[package])
                command = {f"./usr/{BINDIR}/{COMMAND}": f"../{LIBDIR}/veq-meet/{COMMAND}"}
                self.assertEqual(links, command if package == PACKAGE else {})

        service = layout.read_ini(
            self.roots[PACKAGE] / "usr" / DATADIR / "dbus-1" / "services" / f"{APP_ID}.service",
            "D-BUS Service")
        self.assertEqual(service["Exec"], f"/usr/{BINDIR}/{COMMAND} --gapplication-service")
        # Stripped: a package of debug information would be ten times the size.
        for package in DEBS:
            for elf in self.elf_files(package):
                with self.subTest(elf=elf.name):
                    sections = run("readelf", "--section-headers", "--wide", str(elf))
                    self.assertNotIn(".debug_info", sections)

    def test_lintian_reports_no_error_or_warning(self):
        for package, deb in DEBS.items():
            done = subprocess.run(["lintian", "--fail-on", "error,warning", "--tag-display-limit",
                                   "0", str(deb)], capture_output=True, text=True, timeout=600)
            tags = [line for line in done.stdout.splitlines() if re.match(r"[EW]: ", line)]
            with self.subTest(package=package):
                self.assertEqual((done.returncode, tags), (0, []), done.stdout + done.stderr)

    def test_binaries_are_hardened(self):
        # As built, so as shipped: stripping must keep what hardening-check reads.
        for package in DEBS:
            elves = self.elf_files(package)
            with self.subTest(package=package):
                self.assertTrue(elves)
                self.assertEqual(layout.hardening_failures(elves), {})


if __name__ == "__main__":
    unittest.main()
