"""`cmake --install` into a scratch folder: what lands where, and whether the desktop's own
validators accept the entry and the metadata."""
import os
import pathlib
import re
import shlex
import subprocess
import tempfile
import unittest

import layout
from layout import APP_ID, APP_MODULE, BRIDGE_MODULE, COMMAND, ICON_SIZES, SCHEME

ENV = os.environ
BUILD = pathlib.Path(ENV["VEQ_PKG_BUILD_DIR"])
SOURCE = pathlib.Path(ENV["VEQ_PKG_SOURCE_DIR"])
VERSION = ENV["VEQ_PKG_VERSION"]
BINDIR, LIBDIR, DATADIR = ENV["VEQ_PKG_BINDIR"], ENV["VEQ_PKG_LIBDIR"], ENV["VEQ_PKG_DATADIR"]
CMAKE = ENV.get("VEQ_PKG_CMAKE", "cmake")


def run(*argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, timeout=120, **kw)


class InstallTreeTest(unittest.TestCase):
    maxDiff = None

    def install(self, prefix):
        """Installs under DESTDIR and returns the folder that stands for the prefix."""
        scratch = tempfile.TemporaryDirectory(prefix="veq-install-")
        self.addCleanup(scratch.cleanup)
        done = run(CMAKE, "--install", str(BUILD), "--prefix", prefix,
                   env=dict(os.environ, DESTDIR=scratch.name))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return pathlib.Path(scratch.name + prefix)

    def test_layout_and_command_for_each_prefix(self):
        # The service file's Exec line is written at install time, so it must follow the prefix
        # given to `cmake --install`, not the one the build was configured with.
        for prefix in ("/usr", "/opt/veq-meet", "/usr/local"):
            with self.subTest(prefix=prefix):
                root = self.install(prefix)
                modules = layout.modules_beside(BUILD / COMMAND)
                self.assertTrue({BRIDGE_MODULE, APP_MODULE} <= set(modules), modules)
                self.assertEqual(layout.files_under(root),
                                 layout.expected_paths(BINDIR, LIBDIR, DATADIR, modules))

                # The command is a relative link into the private folder, which holds the modules
                # the program loads from beside its own executable.
                command = root / BINDIR / COMMAND
                self.assertTrue(command.is_symlink())
                self.assertFalse(os.path.isabs(os.readlink(command)), os.readlink(command))
                program = root / LIBDIR / "veq-meet" / COMMAND
                self.assertEqual(command.resolve(), program.resolve())
                self.assertTrue(layout.is_elf(program, (2, 3)))
                self.assertTrue(os.access(program, os.X_OK))
                for module in modules:
                    self.assertTrue(layout.is_elf(program.parent / module, (3,)), module)

                service = root / DATADIR / "dbus-1" / "services" / f"{APP_ID}.service"
                self.assertEqual(layout.read_ini(service, "D-BUS Service"), {
                    "Name": APP_ID,
                    "Exec": f"{prefix}/{BINDIR}/{COMMAND} --gapplication-service",
                })
                # A launcher that runs the entry's Exec line itself still goes through the bus,
                # which starts the program by the service file when none runs.
                entry = root / DATADIR / "applications" / f"{APP_ID}.desktop"
                self.assertEqual(shlex.split(layout.read_ini(entry, "Desktop Entry")["Exec"]),
                                 ["gapplication", "launch", APP_ID, "%U"])

    def test_desktop_entry_matches_service_icons_and_metadata(self):
        root = self.install("/usr")
        share = root / DATADIR
        entry_path = share / "applications" / f"{APP_ID}.desktop"

        done = run("desktop-file-validate", str(entry_path))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout.strip(), "", "desktop-file-validate has remarks")

        entry = layout.read_ini(entry_path, "Desktop Entry")
        # D-Bus activation finds the program by the entry's file name, which must be the bus
        # name the service file offers and the program claims.
        self.assertEqual(entry.get("DBusActivatable"), "true")
        self.assertIn(f"x-scheme-handler/{SCHEME}", entry["MimeType"].split(";"))
        self.assertEqual(entry["Icon"], APP_ID)

        for size in ICON_SIZES:
            with self.subTest(icon=size):
                width, height, rows = layout.read_png_rgba(
                    share / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{APP_ID}.png")
                self.assertEqual((width, height), (size, size))
                # Rounded corners: clear at the corner (scaling leaves a trace of the edge at
                # the smallest sizes), solid in the middle.
                self.assertLessEqual(rows[0][3], 16, "the corner pixel is not transparent")
                self.assertEqual(rows[size // 2][(size // 2) * 4 + 3], 255,
                                 "the centre pixel is not opaque")

        self.check_entry_texts(entry)

        metainfo_path = share / "metainfo" / f"{APP_ID}.metainfo.xml"
        done = run("appstreamcli", "validate", "--no-net", "--explain", str(metainfo_path))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        # The tree as a whole: the metadata next to the desktop entry and the icons it names.
        done = run("appstreamcli", "validate-tree", "--no-net", str(root))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

        info = layout.read_metainfo(metainfo_path)
        self.assertEqual(info.findtext("id"), APP_ID)
        self.assertEqual(info.findtext("name"), entry["Name"])
        self.assertEqual(info.find("launchable[@type='desktop-id']").text, entry_path.name)
        self.assertEqual([b.text for b in info.iterfind("provides/binary")], [COMMAND])
        self.assertEqual(set(c.text for c in info.iterfind("categories/category")),
                         set(filter(None, entry["Categories"].split(";"))))
        versions = [r.get("version") for r in info.iterfind("releases/release")]
        self.assertEqual(versions[0], VERSION, "the newest release listed is not this version")
        for release in info.iterfind("releases/release"):
            self.assertRegex(release.get("date", ""), r"^\d{4}-\d{2}-\d{2}$")

        # The screenshot is served from the homepage; the file in the source tree is what gets
        # uploaded there, so its size must be the one the listing states.
        homepage = info.findtext("url[@type='homepage']")
        image = info.find("screenshots/screenshot[@type='default']/image")
        match = re.fullmatch(re.escape(homepage) + r"/desktop/([\w.-]+\.png)", image.text)
        self.assertIsNotNone(match, image.text)
        local = SOURCE / "assets" / "desktop" / match.group(1)
        self.assertEqual(layout.png_size(local), (int(image.get("width")), int(image.get("height"))))

    def check_entry_texts(self, entry):
        """The menu's texts are Uzbek like the program's, with its spelling: the letters o‘ and
        g‘ take U+2018, as the launcher page writes them."""
        self.assertEqual(entry["Name"], "VEQ Meet")
        # Shown under or beside the name: it says what the program is for, not its name again.
        for key in ("GenericName", "Comment"):
            with self.subTest(key=key):
                self.assertNotIn("VEQ", entry[key])
        self.assertIn("uchrashuv", entry["GenericName"].lower())
        self.assertIn("qo\u2018shilish", entry["Comment"])
        keywords = entry["Keywords"].split(";")
        self.assertEqual(keywords[-1], "", "Keywords must end with a semicolon")
        self.assertIn("uchrashuv", keywords)
        for key in ("Name", "GenericName", "Comment", "Keywords"):
            with self.subTest(key=key):
                self.assertIsNone(re.search(r"[oOgG]['`\u2019\u02bb]", entry[key]), entry[key])
        # No English left behind in the menu, and no translations that could drift.
        self.assertFalse([k for k in entry if "[" in k], "localised keys")

    def test_manual_pages_document_every_option_of_the_help(self):
        done = run(str(BUILD / COMMAND), "--help", env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"})
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        options = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", done.stdout))
        self.assertTrue({"--help", "--version"} <= options, done.stdout)
        root = self.install("/usr")
        for page in layout.MAN_PAGES:
            with self.subTest(page=page):
                # Not to a terminal, man gives plain text.
                shown = run("man", "--local-file", str(root / DATADIR / "man" / page),
                            env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "MANWIDTH": "200"})
                self.assertEqual(shown.returncode, 0, shown.stderr)
                text = shown.stdout
                self.assertEqual(sorted(o for o in options if o not in text), [])
                # The link argument and the folder that keeps the sign-in.
                self.assertIn("veqmeet://meeting/", text)
                self.assertIn(f"~/.local/share/{APP_ID}/", text)


if __name__ == "__main__":
    unittest.main()
