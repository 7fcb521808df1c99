"""The service's site data outlives the program: a month-long session cookie comes back after a
new start, whether the program ended by Ctrl+Q or by a signal of the desktop's end, and so do
the service's local storage and IndexedDB. A cookie without an expiry ends with the program.
The store is the user's alone (folder 0700, file 0600, whatever the umask)."""
import signal
import sqlite3
import unittest

from harness import DesktopTestCase, config, roads

DATA_FOLDER = "uz.veq.MeetDesktop"
COOKIE_STORE = "cookies.sqlite"
MONTH = 2592000

# Writes one value into local storage and one into IndexedDB, says when both are kept and
# goes back to the launcher.
STORE = """
localStorage.setItem('veq-kept', 'local-value');
var open = indexedDB.open('veq', 1);
open.onupgradeneeded = function () { open.result.createObjectStore('kept'); };
open.onsuccess = function () {
  var tx = open.result.transaction('kept', 'readwrite');
  tx.objectStore('kept').put('indexed-value', 'key');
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


class SiteDataTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.data = self.desktop.data_home / DATA_FOLDER
        self.service.page_scripts["/store"] = STORE
        self.service.page_scripts["/read"] = READ

    def sign_in(self, window, session):
        """A service page that sets a month-long session cookie with this value and a cookie
        without an expiry, and keeps a value in local storage and in IndexedDB."""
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
            rows = store.execute("SELECT host, name, value FROM moz_cookies").fetchall()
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

    def test_the_store_is_the_users_alone_whatever_the_umask(self):
        # A folder left open by an earlier version, and a umask that would open new files.
        self.data.mkdir(parents=True)
        self.data.chmod(0o755)
        program = self.desktop.start_program(
            argv=["-c", f"umask 000 && exec {config.PROGRAM}"], executable="/bin/sh")
        window = program.wait_window()
        self.sign_in(window, "private")
        self.assertEqual(self.data.stat().st_mode & 0o777, 0o700)
        self.assertEqual((self.data / COOKIE_STORE).stat().st_mode & 0o777, 0o600)
        self.quit(program, window)


if __name__ == "__main__":
    unittest.main()
