"""Storms of veqmeet: links handed to the running program over the session bus, in one call and
in many. They are handled in order: the first is a room link, after which the window is in a
meeting and every later link, room links included, only brings it forward, so the service sees
that one room and nothing else. The program's memory comes back to its level afterwards."""
import subprocess
import unittest

from harness import DesktopTestCase, config

APP_ID = "uz.veq.MeetDesktop"
APP_PATH = "/uz/veq/MeetDesktop"


def storm_links(count, first="first-room"):
    """A room link first, then a mix of every kind: rooms, sign-ins, open, finish, junk."""
    kinds = ["veqmeet://meeting/room-{i}", "veqmeet://signin/room-{i}", "veqmeet://open",
             "veqmeet://auth/callback?code={i}", "veqmeet://meeting/https://elsewhere.example/x{i}",
             "veqmeet://nowhere/{i}"]
    return [f"veqmeet://meeting/{first}"] + [kinds[i % len(kinds)].format(i=i)
                                              for i in range(1, count)]


def open_command(links):
    """The gdbus command line of one org.freedesktop.Application.Open call with these links."""
    array = "[" + ",".join(repr(link) for link in links) + "]"
    return ["gdbus", "call", "--session", "--dest", APP_ID, "--object-path", APP_PATH,
            "--method", "org.freedesktop.Application.Open", array, "{}"]


class LinkStormTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.desktop.install_program_integration()
        self.program, self.window = self.start_on_launcher()

    def open_call(self, links):
        """One org.freedesktop.Application.Open call; it returns once the program has
        taken the links, which it handles on its main loop in the order of the calls."""
        done = self.desktop.run(*open_command(links), timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)

    def assert_only_the_first_room(self, mark):
        self.service.wait_report(after=mark, page="meeting", event="load")
        # A last call after the storm: once it has been answered, every link before it was seen.
        self.open_call(["veqmeet://open"])
        navigations = [f"{e.path}?{e.query}" for e in self.service.requests(after=mark)
                       if e.path not in ("/favicon.ico", "/__report")]
        self.assertEqual(navigations, ["/meeting/first-room?client=desktop&join=1"])
        self.assertEqual(self.desktop.browser_urls(), [])
        self.assertTrue(self.program.running(), self.program.stderr())
        self.assertTrue(self.window.is_viewable())

    def open_in_calls_of_ten(self, links):
        """Every ten links in a call of their own, all the calls at once from as many clients."""
        calls = [subprocess.Popen(open_command(links[i:i + 10]),
                                  env=self.desktop.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
                 for i in range(0, len(links), 10)]
        for call in calls:
            _, err = call.communicate(timeout=120)
            self.assertEqual(call.returncode, 0, err)

    def test_a_thousand_links_in_one_call(self):
        mark = self.service.mark()
        self.window.minimize()
        self.window.wait_unmapped()
        self.open_call(storm_links(1000))
        self.window.wait_viewable()
        self.assert_only_the_first_room(mark)

    def test_a_hundred_calls_of_ten_links(self):
        mark = self.service.mark()
        links = storm_links(1000)
        # The call with the room link first; the other ninety-nine all at once after it.
        self.open_call(links[:10])
        self.open_in_calls_of_ten(links[10:])
        self.assert_only_the_first_room(mark)

    @unittest.skipIf(config.SANITIZED, "resident size means nothing under AddressSanitizer")
    def test_memory_comes_back_to_its_level_after_storms(self):
        self.open_call(storm_links(1000))
        self.service.wait_report(page="meeting", event="load")
        # One storm of each kind to settle, then several measured.
        self.open_in_calls_of_ten(storm_links(1000))
        before = self.program.resident_kib()
        for _ in range(3):
            self.open_call(storm_links(1000))
            self.open_in_calls_of_ten(storm_links(1000))
        after = self.program.resident_kib()
        # 6 000 links; a leak of even a few hundred bytes each would show.
        self.assertLess(after - before, 2048, f"RSS {before} KiB -> {after} KiB")
        self.assertTrue(self.program.running())


if __name__ == "__main__":
    unittest.main()
