"""LeakSanitizer over a whole session of the sanitized program: start, join a meeting, go back
to the launcher, hide the window into the tray, show it again, twenty links, quit from the
tray's menu. None of the leaks it reports may be the program's own (see harness/leaks.py)."""
import unittest

from harness import DesktopTestCase, config, leaks, roads
from harness.pages import SERVICE_BACKGROUND

QUIT = "Chiqish"


@unittest.skipUnless(config.SANITIZED, "LeakSanitizer comes with the sanitized build")
class LeakTest(DesktopTestCase):
    tray_host = True

    def test_a_whole_session_leaks_nothing_of_its_own(self):
        self.desktop.install_program_integration()
        program, window = self.start_on_launcher(
            env=dict(self.desktop.env, **leaks.environment(self.desktop.root)))
        item = self.desktop.tray.wait_item()

        # Join; a click on the meeting page takes it back to the launcher.
        self.service.page_scripts["/meeting/leak-room"] = \
            "addEventListener('click', () => history.back());"
        roads.join_from_launcher(window, "leak-room")
        self.service.wait_report(page="meeting", event="load")
        window.wait_colour(SERVICE_BACKGROUND)
        window.click(window.geometry().width // 2, window.geometry().height // 2)
        roads.wait_launcher(window)

        # Closing on the launcher hides the window into the tray; the icon brings it back.
        window.close()
        window.wait_unmapped()
        item.left_click()
        window.wait_viewable()

        # Twenty links of every kind; the room link among them opens that room.
        mark = self.service.mark()
        links = ["veqmeet://open", "veqmeet://signin/", "veqmeet://auth/callback?code=1",
                 "veqmeet://nowhere/1", "veqmeet://meeting/https://elsewhere.example/x"] * 3
        links += ["veqmeet://meeting/link-room"] + ["veqmeet://open"] * 4
        for link in links:
            roads.open_link(self.desktop, link)
        self.service.wait_report(after=mark, page="meeting", event="load")

        item.choose(QUIT)
        self.assertEqual(program.wait_exit(timeout=300), 0, program.stderr())
        reports = leaks.reports(self.desktop.root)
        for number, report in enumerate(reports, 1):
            (self.artifacts / f"leak-report-{number}.txt").write_text(report)
        self.assertEqual(leaks.fatal_errors(reports), [])
        self.assertTrue(reports, "LeakSanitizer wrote no report: it did not run at the end")
        own = leaks.own_leaks(reports, config.PROGRAM.parent)
        self.assertEqual([], [leak.text for leak in own])


if __name__ == "__main__":
    unittest.main()
