"""The macOS bundle's Info.plist, as the build writes it, and entitlements, read the way the system
reads them."""
import os
import pathlib
import plistlib
import re
import struct
import unittest

import layout
from layout import APP_ID, COMMAND, SCHEME

SOURCE = pathlib.Path(os.environ["VEQ_PKG_SOURCE_DIR"])
BUILD = pathlib.Path(os.environ["VEQ_PKG_BUILD_DIR"])
VERSION = os.environ["VEQ_PKG_VERSION"]
DESKTOP = SOURCE / "assets" / "desktop"


def load(path):
    with open(path, "rb") as f:
        return plistlib.load(f, fmt=plistlib.FMT_XML)


class InfoPlistTest(unittest.TestCase):
    def setUp(self):
        self.info = load(BUILD / "macos" / "Info.plist")

    def test_bundle_keys(self):
        # (key, value): the value and its type both matter; a string "true" is not a boolean.
        for key, value in (("CFBundleIdentifier", APP_ID),
                           ("CFBundleName", "VEQ Meet"),
                           ("CFBundleDisplayName", "VEQ Meet"),
                           ("CFBundleExecutable", COMMAND),
                           ("CFBundlePackageType", "APPL"),
                           ("CFBundleShortVersionString", VERSION),
                           ("CFBundleVersion", VERSION),
                           ("CFBundleIconFile", "icon.icns"),
                           ("LSMinimumSystemVersion", "10.13"),
                           ("NSHighResolutionCapable", True)):
            with self.subTest(key=key):
                self.assertIn(key, self.info)
                self.assertIs(type(self.info[key]), type(value))
                self.assertEqual(self.info[key], value)

    def test_url_scheme_is_the_one_the_linux_entry_claims(self):
        entry = layout.read_ini(BUILD / "share" / "applications" / f"{APP_ID}.desktop",
                                "Desktop Entry")
        schemes = [m[len("x-scheme-handler/"):] for m in entry["MimeType"].split(";")
                   if m.startswith("x-scheme-handler/")]
        self.assertEqual(schemes, [SCHEME])
        self.assertEqual(self.info["CFBundleURLTypes"], [
            {"CFBundleURLName": APP_ID, "CFBundleTypeRole": "Viewer",
             "CFBundleURLSchemes": schemes}])

    def test_icon_file_is_an_icns_with_a_retina_image(self):
        data = (DESKTOP / self.info["CFBundleIconFile"]).read_bytes()
        self.assertEqual(data[:4], b"icns")
        self.assertEqual(struct.unpack(">I", data[4:8])[0], len(data), "icns length field")
        kinds, pos = set(), 8
        while pos < len(data):
            kind, length = struct.unpack_from(">4sI", data, pos)
            self.assertGreaterEqual(length, 8)
            kinds.add(kind)
            pos += length
        self.assertEqual(pos, len(data))
        # ic10 is the 1024 px (512 pt @2x) image that high-resolution displays use.
        self.assertIn(b"ic10", kinds)

    def test_usage_descriptions_are_written_uzbek(self):
        for key, word in (("NSCameraUsageDescription", "kamera"),
                          ("NSMicrophoneUsageDescription", "mikrofon")):
            with self.subTest(key=key):
                text = self.info.get(key, "")
                self.assertTrue(text.startswith("VEQ Meet "), text)
                self.assertIn(word, text)
                self.assertTrue(text.endswith("."), text)
                # oʻ and gʻ take the turned comma (U+02BB); an apostrophe or a backquote in
                # its place is a typing shortcut, not the letter.
                self.assertIsNone(re.search(r"[oOgG]['`\u2019]", text), text)


class EntitlementsTest(unittest.TestCase):
    def test_exactly_camera_and_microphone(self):
        self.assertEqual(load(DESKTOP / "veq-meet.entitlements"), {
            "com.apple.security.device.camera": True,
            "com.apple.security.device.audio-input": True,
        })
        for value in load(DESKTOP / "veq-meet.entitlements").values():
            self.assertIs(value, True)


if __name__ == "__main__":
    unittest.main()
