"""The built binaries as a packager sees them: hardened, each naming the libraries it uses, and
split by role: the starter on GLib and GIO alone, the application module showing one C entry
point, and none of them taking a symbol of ours from another."""
import json
import os
import pathlib
import shutil
import subprocess
import unittest

from layout import APP_MODULE, COMMAND, engine_modules, hardening_failures

BUILD = pathlib.Path(os.environ["VEQ_PKG_BUILD_DIR"])
SOURCE = pathlib.Path(os.environ["VEQ_PKG_SOURCE_DIR"])
ENGINE = os.environ["VEQ_PKG_ENGINE"]
STARTER = BUILD / COMMAND
MODULE = BUILD / APP_MODULE
# The starter and the modules of this tree's engine, as its package ships them.
BINARIES = (STARTER, *(BUILD / module for module in engine_modules(ENGINE)))

STARTER_LIBRARIES = {"libglib-2.0.so.0", "libgobject-2.0.so.0", "libgio-2.0.so.0", "libc.so.6"}
# What the module uses itself, beyond what the toolkit and the engine bring.
MODULE_LIBRARIES = {"libjson-glib-1.0.so.0", "libdbusmenu-glib.so.4", "libbrotlidec.so.1",
                    "libicuuc.so.72"} | {
    "webkit": {"libgtk-3.so.0", "libwebkit2gtk-4.1.so.0"},
    "qt": {"libQt6Widgets.so.6", "libQt6WebEngineCore.so.6", "libQt6WebEngineWidgets.so.6"},
}[ENGINE]
ENTRY_POINT = "veq_meet_app_main"


def run(*argv):
    done = subprocess.run(argv, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, argv))} failed ({done.returncode}):\n"
                             f"{done.stdout}{done.stderr}")
    return done.stdout


def needed(binary):
    return {line.split("[", 1)[1].rstrip("]") for line in run("readelf", "-d", "-W", binary)
            .splitlines() if "(NEEDED)" in line}


def dynamic_symbols(binary):
    """(defined, undefined): names of the dynamic symbol table's functions and objects. Defined
    ones only when the binary offers them to others (global, weak or unique) as its own, not as
    a copy of a library's versioned object."""
    defined, undefined = set(), set()
    for line in run("readelf", "--dyn-syms", "-W", binary).splitlines():
        fields = line.split()
        # Num: Value Size Type Bind Vis Ndx Name
        if len(fields) < 8 or not fields[0].rstrip(":").isdigit():
            continue
        kind, bind, index, name = fields[3], fields[4], fields[6], fields[7]
        if kind not in ("FUNC", "OBJECT", "TLS", "IFUNC"):
            continue
        if index == "UND":
            undefined.add(name.split("@")[0])
        elif bind in ("GLOBAL", "WEAK", "UNIQUE") and "@" not in name:
            defined.add(name)
    return defined, undefined


def is_test_or_bench(source):
    for tree in (SOURCE, BUILD):
        if source.is_relative_to(tree) and source.relative_to(tree).parts[0] in ("tests", "bench"):
            return True
    return False


class BinariesTest(unittest.TestCase):
    maxDiff = None

    def test_hardening_check_passes_on_every_binary(self):
        self.assertIsNotNone(shutil.which("hardening-check"),
                             "hardening-check is missing: it comes with Debian's devscripts")
        self.assertEqual(hardening_failures(BINARIES), {})

    def test_every_source_of_the_program_is_compiled_and_linked_hardened(self):
        flags = ("-fstack-protector-strong", "-D_FORTIFY_SOURCE=", "-fstack-clash-protection",
                 "-fcf-protection")
        commands = json.loads((BUILD / "compile_commands.json").read_text())
        ours = [c for c in commands if not is_test_or_bench(pathlib.Path(c["file"]))]
        self.assertGreater(len(ours), 20)
        for command in ours:
            for flag in flags:
                self.assertIn(flag, command["command"], command["file"])
        for binary in BINARIES:
            with self.subTest(binary=binary.name):
                dynamic = run("readelf", "-d", "-W", binary)
                self.assertIn("BIND_NOW", dynamic)
                self.assertIn("GNU_RELRO", run("readelf", "-l", "-W", binary))
                self.assertIn("x86 feature: IBT, SHSTK", run("readelf", "-n", binary))

    def test_the_starter_needs_glib_and_gio_alone(self):
        self.assertLessEqual(needed(STARTER), STARTER_LIBRARIES)
        defined, _ = dynamic_symbols(STARTER)
        self.assertEqual(defined, set(), "the starter offers nothing to the module")

    def test_the_module_links_its_libraries_and_shows_one_entry_point(self):
        self.assertLessEqual(MODULE_LIBRARIES, needed(MODULE))
        defined, _ = dynamic_symbols(MODULE)
        self.assertEqual(defined, {ENTRY_POINT})

    def test_no_binary_takes_a_symbol_of_another(self):
        symbols = {binary: dynamic_symbols(binary) for binary in BINARIES}
        for binary, (_, undefined) in symbols.items():
            for other, (defined, _) in symbols.items():
                if other != binary:
                    with self.subTest(binary=binary.name, other=other.name):
                        self.assertEqual(undefined & defined, set())


if __name__ == "__main__":
    unittest.main()
