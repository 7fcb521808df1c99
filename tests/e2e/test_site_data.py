"""The service's site data outlives the program: a month-long session cookie comes back after a
new start, whether the program ended by Ctrl+Q or by a signal of the desktop's end, and so do
the service's local storage and IndexedDB. A cookie without an expiry ends with the program.
What the engine keeps is the user's alone (folders 0700, the cookie store 0600, whatever the
umask). Where the program's folder cannot be made the user's alone, the engine keeps nothing on
disk and the window says so."""
import json
import os
import pwd
import shutil
import signal
import sqlite3
import unittest

from harness import DesktopTestCase, config, roads, traces
from harness.engines import SITE_STORES
from harness.notice import notice

PROGRAM_FOLDER = "uz.veq.MeetDesktop"
COOKIE_STORE = SITE_STORES.cookie_file
MONTH = 2592000

# Writes the value `kept.local` into local storage and `kept.indexed` into IndexedDB, says when
# both are kept and goes back to the launcher.
STORE = """
localStorage.setItem('veq-kept', kept.local);
var open = indexedDB.open('veq', 1);
open.onupgradeneeded = function () { open.result.createObjectStore('kept'); };
open.onsuccess = function () {
  var tx = open.result.transaction('kept', 'readwrite');
  tx.objectStore('kept').put(kept.indexed, 'key');
  tx.oncomplete = function () { veqReport({event: 'stored'}); history.back(); };
};
"""
# Reads both back.
READ = """
var open = indexedDB.open('veq', 1);
open.onupgradeneeded = function () { open.result.createObjectStore('kept'); };
open.onsuccess = function () {
  var get = open.result.transaction('kept').objectStore('kept').get('key');
  get.onsuccess = function () {
    veqReport({event: 'read', local: localStorage.getItem('veq-kept'),
               indexed: get.result === undefined ? null : get.result});
  };
};
"""




def not_kept_text(folder):
    return f"Sayt ma’lumotlari saqlanmaydi: {folder} papkasini faqat sizniki qilib bo‘lmadi."


class SiteDataTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.data = self.desktop.data_home / PROGRAM_FOLDER
        self.cache = self.desktop.cache_home / PROGRAM_FOLDER
        self.service.page_scripts["/read"] = READ

    def sign_in(self, window, session, kept=("local-value", "indexed-value")):
        """A service page that sets a month-long session cookie with this value and a cookie
        without an expiry, and keeps the values `kept` in local storage and in IndexedDB."""
        values = json.dumps({"local": kept[0], "indexed": kept[1]})
        self.service.page_scripts["/store"] = f"var kept = {values};" + STORE
        self.service.response_headers["/store"] = [
            ("Set-Cookie", f"veq_session={session}; Max-Age={MONTH}; Path=/; Secure; HttpOnly"),
            ("Set-Cookie", "veq_tab=open; Path=/; Secure"),
        ]
        mark = self.service.mark()
        roads.open_service_page(window, self.service, "/store")
        self.service.wait_report(after=mark, event="stored")
        roads.wait_launcher(window)

    def visit(self, window):
        """The cookies the service receives with its next page, and what that page reads of its
        local storage and IndexedDB."""
        mark = self.service.mark()
        report = roads.open_service_page(window, self.service, "/read", code="back-again")
        read = self.service.wait_report(after=mark, event="read")
        request = self.service.requests(after=mark, path="/read")[0]
        self.assertEqual(report.data["page"], "generic")
        return request.cookies, (read.data["local"], read.data["indexed"])

    def quit(self, program, window):
        window.activate()
        window.x11.key("ctrl+q")
        self.assertEqual(program.wait_exit(), 0, program.stderr())

    def test_a_restart_keeps_the_sign_in_and_the_site_data(self):
        program, window = self.start_on_launcher()
        self.sign_in(window, "first")
        cookies, _ = self.visit(window)
        self.assertEqual(cookies, {"veq_session": "first", "veq_tab": "open"})
        self.quit(program, window)

        program, window = self.start_on_launcher()
        cookies, stored = self.visit(window)
        self.assertEqual(cookies, {"veq_session": "first"})
        self.assertEqual(stored, ("local-value", "indexed-value"))
        self.quit(program, window)

        # Only the service's persistent cookie was written down, under the service's name.
        with sqlite3.connect(self.data / COOKIE_STORE) as store:
            rows = store.execute(SITE_STORES.cookie_query).fetchall()
        self.assertEqual(rows, [(config.MEET_HOST, "veq_session", "first")])

    def test_the_end_of_the_desktop_session_keeps_the_sign_in(self):
        for ending in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(ending.name):
                program, window = self.start_on_launcher()
                self.sign_in(window, ending.name)
                program.proc.send_signal(ending)
                self.assertEqual(program.wait_exit(), 0, program.stderr())

                program, window = self.start_on_launcher()
                cookies, _ = self.visit(window)
                self.assertEqual(cookies, {"veq_session": ending.name})
                program.stop()

    def start_under_umask(self, umask):
        program = self.desktop.start_program(
            argv=["-c", f"umask {umask} && exec {config.PROGRAM}"], executable="/bin/sh")
        window = program.wait_window()
        roads.wait_launcher(window)
        return program, window

    def test_what_the_engine_keeps_is_the_users_alone_whatever_the_umask(self):
        # Folders left open by an earlier version, a umask that would open new files to all,
        # and a home that others may enter.
        for folder in (self.data, self.cache):
            folder.mkdir(parents=True)
            folder.chmod(0o755)
        for folder in (self.desktop.root, self.desktop.home, self.desktop.home / ".local",
                       self.desktop.data_home, self.desktop.cache_home):
            folder.chmod(0o755)
        program, window = self.start_under_umask("000")
        self.sign_in(window, "private")
        self.quit(program, window)
        self.assertEqual(self.data.stat().st_mode & 0o777, 0o700)
        self.assertEqual(self.cache.stat().st_mode & 0o777, 0o700)
        self.assertEqual((self.data / COOKIE_STORE).stat().st_mode & 0o777, 0o600)
        # The engine wrote its stores and caches, and another user reads none of them.
        written = {folder: [f for _, _, files in os.walk(folder) for f in files]
                   for folder in (self.data, self.cache)}
        self.assertIn(SITE_STORES.cache_file, written[self.cache])
        self.assertIn(COOKIE_STORE, written[self.data])
        self.assertEqual(traces.readable_by_others(self.data), [])
        self.assertEqual(traces.readable_by_others(self.cache), [])

    def test_a_folder_that_cannot_be_the_users_alone_keeps_nothing_on_disk(self):
        nobody = pwd.getpwnam("nobody")
        elsewhere = self.desktop.home / "elsewhere"

        def link_to_an_open_folder(path):
            elsewhere.mkdir(mode=0o755)
            path.symlink_to(elsewhere)

        def another_users_open_folder(path):
            path.mkdir()
            os.chown(path, nobody.pw_uid, nobody.pw_gid)
            path.chmod(0o777)

        def a_file(path):
            path.write_text("a file\n")

        cases = [("data", self.data, link_to_an_open_folder),
                 ("data", self.data, another_users_open_folder),
                 ("data", self.data, a_file),
                 ("cache", self.cache, link_to_an_open_folder)]
        for name, folder, make in cases:
            with self.subTest(folder=name, case=make.__name__):
                for made in (self.data, self.cache, elsewhere):
                    if made.is_symlink() or made.is_file():
                        made.unlink()
                    elif made.exists():
                        shutil.rmtree(made)
                make(folder)
                before = os.lstat(folder)
                secret = "kept-" + os.urandom(8).hex()
                program, window = self.start_under_umask("022")
                try:
                    self.sign_in(window, secret, kept=(secret + "-local", secret + "-indexed"))
                    # Within the run the service's pages have their data as anywhere else.
                    self.assertEqual(self.visit(window),
                                     ({"veq_session": secret, "veq_tab": "open"},
                                      (secret + "-local", secret + "-indexed")))
                    shown = notice(self.desktop, program.pid)
                    self.quit(program, window)
                finally:
                    program.stop()

                self.assertEqual(traces.files_holding([secret]), [])
                after = os.lstat(folder)
                self.assertEqual((after.st_mode, after.st_uid), (before.st_mode, before.st_uid))
                if elsewhere.exists():
                    self.assertEqual(os.listdir(elsewhere), [])
                self.assertIsNotNone(shown, "no notice on show")
                self.assertEqual(shown.texts, [not_kept_text(folder)])
                self.assertEqual([button.name for button in shown.buttons], ["Yopish"])

if __name__ == "__main__":
    unittest.main()
