"""Quitting (Ctrl+Q, the tray's quit) while a join is still under way ends the program cleanly: status 0, and under the
sanitized build not a word from the sanitizers. The join's command runs on a worker thread and
waits on the main thread; the end waits for it before the process's static destructors run."""
import threading

from harness import DesktopTestCase, roads

# The rooms whose pages the service holds back: each way of quitting has its own.
HELD = "held-"
# Every call a join to a held room; none is awaited before the quit.
JOINS_IN_FLIGHT = """(function () {
  for (var i = 0; i < 300; i++) {
    veqBridge.invoke('open_meet', {action: 'join', value: 'held-many'}).catch(function () {});
  }
  return 'sent';
})()"""
SANITIZER_WORDS = ("Sanitizer", "runtime error:")


class OrderlyEndTest(DesktopTestCase):
    tray_host = True

    def setUp(self):
        super().setUp()
        # The service holds the room page's answer until the test ends.
        released = threading.Event()
        self.addCleanup(released.set)
        normal = self.service._respond

        def respond(path, params):
            if path.startswith(roads.room_address(HELD)[0]):
                released.wait(120)
            return normal(path, params)
        self.service._respond = respond

    def quit_now(self, window):
        window.activate()
        window.x11.key("ctrl+q")

    def assert_clean_end(self, program):
        self.assertEqual(program.wait_exit(timeout=120), 0, program.stderr())
        said = [line for line in program.stderr().splitlines()
                if any(word in line for word in SANITIZER_WORDS)]
        self.assertEqual(said, [], program.stderr())

    def test_quit_during_a_join_in_flight(self):
        with self.subTest("Ctrl+Q pressed with the join's Enter"):
            program, window = self.start_on_launcher()
            roads.focus_launcher_field(window)
            window.x11.type(HELD + "enter")
            window.x11.key("Return", "ctrl+q")
            self.assert_clean_end(program)

        with self.subTest("Ctrl+Q while the room's page is held up"):
            program, window = self.start_on_launcher()
            roads.join_from_launcher(window, HELD + "page")
            self.service.wait_request(path=roads.room_address(HELD + "page")[0])
            self.quit_now(window)
            self.assert_clean_end(program)

        with self.subTest("the tray's quit while the room's page is held up"):
            program, window = self.start_on_launcher()
            item = self.desktop.tray.wait_item()
            roads.join_from_launcher(window, HELD + "tray")
            self.service.wait_request(path=roads.room_address(HELD + "tray")[0])
            item.choose("Chiqish")
            self.assert_clean_end(program)

        with self.subTest("Ctrl+Q with 300 joins just sent"):
            program, window, launcher = self.start_with_inspector()
            self.assertEqual(launcher.evaluate(JOINS_IN_FLIGHT), "sent")
            self.quit_now(window)
            self.assert_clean_end(program)
