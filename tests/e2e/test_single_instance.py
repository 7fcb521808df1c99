"""A second start hands over to the running copy and ends."""
import unittest

from harness import DesktopTestCase, roads


class SecondStartTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.first = self.desktop.start_program(name="first")
        self.window = self.first.wait_window()
        roads.wait_launcher(self.window)

    def start_second(self, *argv):
        second = self.desktop.start_program(list(argv), name="second")
        self.assertEqual(second.wait_exit(), 0, second.stderr())
        return second

    def test_second_start_ends_with_status_zero_and_brings_the_first_forward(self):
        self.window.minimize()
        self.window.wait_unmapped()
        second = self.start_second()
        self.window.wait_viewable()
        self.assertEqual(self.desktop.active_window(), self.window.id)
        self.assertNotIn("_NET_WM_STATE_HIDDEN", self.window.state())
        self.assertEqual(second.windows(), [])
        self.assertEqual([w.id for w in self.first.windows()], [self.window.id])
        self.assertTrue(self.first.running())

    def test_a_link_given_to_the_second_start_is_not_opened(self):
        self.start_second("veqmeet://meeting/abc-defg-hij")
        # Still on the launcher: a join from it is the next thing the service sees.
        mark = self.service.mark()
        roads.join_from_launcher(self.window, "123456789")
        self.service.wait_request(after=mark, path="/meeting/123-456-789")
        self.assertEqual(self.service.requests(path="/meeting/abc-defg-hij"), [])


if __name__ == "__main__":
    unittest.main()
