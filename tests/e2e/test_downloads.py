"""Downloads ask the user: a service page's download opens the save dialog, which proposes the
file's own name and saves only where the user says; cancelling leaves nothing behind; a download
started anywhere else is cancelled without a question."""
import os
import pathlib
import urllib.parse

from harness import DesktopTestCase, config, pages, roads, wait_until

DIALOG = "Faylni saqlash"
MEET = f"https://{config.MEET_HOST}"


def files_under(folder, leaving_out=()):
    """Every file below the folder, as paths, less those below the folders left out."""
    found = []
    for root, folders, names in os.walk(folder):
        folders[:] = [f for f in folders if pathlib.Path(root) / f not in leaving_out]
        found += [pathlib.Path(root) / name for name in names]
    return found


class DownloadTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        # The desktop's download folder, as a user's session names it.
        self.downloads = self.desktop.home / "Downloads"
        self.downloads.mkdir()
        (self.desktop.config_home / "user-dirs.dirs").write_text(
            'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        self.chosen = self.desktop.root / "chosen"
        self.chosen.mkdir()
        self.desktop.install_program_integration()
        self.program, self.window, self.launcher = self.start_with_inspector()

    def new_files(self):
        """Files where a download could land: the home folder (its download folder included)
        less the session's own data, the chosen folder, and /tmp less the harness's files and
        the checkout with the tests' evidence (a checkout may live under /tmp, and other
        scenarios write there meanwhile)."""
        own = (self.desktop.config_home, self.desktop.data_home, self.desktop.cache_home)
        harness = [pathlib.Path(self.desktop.world.root), config.REPO, config.ARTIFACTS,
                   config.PROGRAM.parent]
        return sorted(str(path) for path in files_under(self.desktop.home, own)
                      + files_under(self.chosen) + files_under("/tmp", harness))

    def download_from_service_page(self, name, query=""):
        """A service page that starts the download of /files/<name>; returns the dialog."""
        path = "/files/" + urllib.parse.quote(name, safe="")
        self.service.page_scripts["/downloads"] = f"""location.href = {path + query!r};
addEventListener('click', function () {{ history.back(); }});"""
        roads.open_service_page(self.window, self.service, "/downloads")
        self.service.wait_request(path=path)
        dialog = self.desktop.window_of(DIALOG)
        dialog.activate()
        return dialog

    def back_to_launcher(self):
        """A click on the page that started the download: it is still there and goes back."""
        geometry = self.window.geometry()
        self.window.click(geometry.width // 2, geometry.height // 2)
        roads.wait_launcher(self.window)

    def assert_saved_alone(self, path, name, before):
        """Waits for the download of /files/<name> to be at path with the file's bytes, and
        checks that nothing else appeared since `before`."""
        wait_until(lambda: path.exists() and path.read_bytes() == pages.attachment(name), 60,
                   f"{path} with the file's bytes")
        self.assertEqual(self.new_files(), sorted(before + [str(path)]))

    def test_the_user_chooses_where_a_service_download_goes(self):
        before = self.new_files()
        with self.subTest("a name and folder typed in"):
            dialog = self.download_from_service_page("report.bin")
            self.screenshot("dialog-proposes-report.bin")
            target = self.chosen / "saved.bin"
            self.desktop.x11.key("ctrl+a")
            self.desktop.x11.type(str(target))
            self.desktop.x11.key("Return")
            dialog.wait_gone()
            self.assert_saved_alone(target, "report.bin", before)
            self.back_to_launcher()

        with self.subTest("the proposal taken: only the name the page suggested, in Downloads"):
            before = self.new_files()
            dialog = self.download_from_service_page("../../evil.desktop")
            self.screenshot("dialog-proposes-evil.desktop")
            self.desktop.x11.key("Return")
            dialog.wait_gone()
            self.assert_saved_alone(self.downloads / "evil.desktop", "../../evil.desktop", before)
            self.back_to_launcher()

        with self.subTest("a file the window cannot show, sent without a name"):
            before = self.new_files()
            dialog = self.download_from_service_page("raw.bin", query="?bare=1")
            self.desktop.x11.key("Return")
            dialog.wait_gone()
            self.assert_saved_alone(self.downloads / "raw.bin", "raw.bin", before)

    def test_cancelled_and_foreign_downloads_leave_nothing(self):
        before = self.new_files()
        dialog = self.download_from_service_page("cancelled.bin")
        self.screenshot("dialog-before-cancel")
        self.desktop.x11.key("Escape")
        dialog.wait_gone()
        self.back_to_launcher()
        self.assertEqual(self.new_files(), before)

        # From the launcher, which is no page of the service: cancelled without a question.
        mark = self.service.mark()
        self.launcher.evaluate(f"""(function () {{
            var link = document.createElement('a');
            link.href = '{MEET}/files/from-launcher.bin';
            document.body.appendChild(link);
            link.click();
        }})()""")
        self.service.wait_request(after=mark, path="/files/from-launcher.bin")
        # A room link afterwards: once its page is on show, the file's answer has long come.
        roads.open_link(self.desktop, "veqmeet://meeting/after-downloads")
        self.service.wait_report(after=mark, page="meeting", event="load")
        self.assertEqual(self.desktop.x11.search("--all", "--onlyvisible", "--name",
                                                 f"^{DIALOG}$"), [])
        self.assertEqual(self.new_files(), before)
        self.assertTrue(self.program.running())
