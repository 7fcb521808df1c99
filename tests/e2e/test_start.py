"""Starting the program, its window, and ending it."""
import signal
import unittest

from harness import DesktopTestCase, config, roads
from harness.engines import only_on
from harness.processes import gl_drivers_loaded

TITLE = "VEQ Meet"
DEFAULT_SIZE = (940, 620)
MINIMUM_SIZE = (460, 520)


class WindowTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.program = self.desktop.start_program()
        self.window = self.program.wait_window(TITLE)

    def test_opens_one_centred_window_at_the_default_size(self):
        # The start page is drawn: its blue join button is on screen.
        roads.wait_launcher(self.window)
        self.screenshot("started")
        self.assertEqual(len(self.program.windows(TITLE)), 1)
        self.assertEqual(self.window.title(), TITLE)
        client = self.window.geometry()
        self.assertEqual((client.width, client.height), DEFAULT_SIZE)
        # Centred, in any of the ways an X11 window can be: by the client area's centre, by
        # the frame's centre, or (X11 placing the frame's corner where the client asked)
        # by a frame whose corner sits where a centred client area's corner would.
        frame = self.window.frame_geometry()
        screen = (config.SCREEN_WIDTH / 2, config.SCREEN_HEIGHT / 2)
        candidates = [client.centre, frame.centre,
                      (frame.x + client.width / 2, frame.y + client.height / 2)]
        self.assertTrue(any(abs(c[0] - screen[0]) <= 1.5 and abs(c[1] - screen[1]) <= 1.5
                            for c in candidates),
                        f"not centred on the {config.SCREEN_WIDTH}x{config.SCREEN_HEIGHT} screen: "
                        f"client {client}, frame {frame}")
        state = self.window.state()
        for unwanted in ("_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT",
                         "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY"):
            self.assertNotIn(unwanted, state)
        hints = self.window.normal_hints()
        self.assertEqual(hints.get("minimum"), MINIMUM_SIZE)
        self.assertNotIn("maximum", hints)

    @only_on("qt", "WebKitGTK 2.50 opens an EGL display in both its processes even when it "
                   "draws nothing with GL")
    def test_without_a_gpu_no_gl_driver_is_loaded(self):
        # This desktop has no GPU: drawn in software, the program has no use for software GL,
        # whose loading alone cost a start about a quarter (and its memory).
        roads.wait_launcher(self.window)
        self.assertEqual(gl_drivers_loaded(self.program.pid), {})

    def test_resizes_freely_above_the_minimum_and_stops_at_it(self):
        # (asked for, expected): the window manager clamps to the window's minimum size
        for asked, expected in (((1300, 900), (1300, 900)), ((300, 200), MINIMUM_SIZE),
                                ((470, 900), (470, 900)), ((940, 100), (940, MINIMUM_SIZE[1]))):
            with self.subTest(asked=asked):
                self.window.resize(*asked)
                self.window.wait_size(*expected)

    def test_closing_the_window_ends_the_program_with_status_zero(self):
        # No tray host runs on this desktop, so a close is never turned into a hide.
        self.window.close()
        self.assertEqual(self.program.wait_exit(), 0, self.program.stderr())
        self.assertFalse(self.window.exists())


class NoDisplayTest(DesktopTestCase):
    def test_without_a_display_it_says_so_and_aborts(self):
        env = {k: v for k, v in self.desktop.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        program = self.desktop.start_program(env=env)
        status = program.wait_exit()
        self.assertEqual(status, -signal.SIGABRT, f"stderr:\n{program.stderr()}")
        prefix = "VEQ Meet ishga tushmadi: "
        lines = program.stderr().splitlines()
        ours = [line for line in lines if line.startswith(prefix)]
        self.assertEqual(len(ours), 1, f"stderr:\n{program.stderr()}")
        self.assertTrue(ours[0][len(prefix):].strip(), "the reason after the prefix is empty")


if __name__ == "__main__":
    unittest.main()
