"""Many starts at once, and a running copy that dies in the middle of a hand-over."""
import os
import signal
import unittest

from harness import DesktopTestCase, roads, wait_until

class StartStormTest(DesktopTestCase):
    def assert_one_working_copy(self, program):
        window = program.wait_window()
        roads.wait_launcher(window)
        mark = self.service.mark()
        roads.join_from_launcher(window, "after-storm")
        self.service.wait_request(after=mark, path="/meeting/after-storm")
        self.assertEqual(len(self.desktop.x11.search("--all", "--onlyvisible", "--name",
                                                     "^VEQ Meet$")), 1)

    def test_fifty_copies_started_at_once(self):
        programs = [self.desktop.start_program(name=f"copy-{i}") for i in range(50)]
        # Exactly one owns the name and keeps running; every other copy hands over and ends.
        owner = wait_until(lambda: self.desktop.program_bus_owner(), 60, "a copy to own the name")
        running = [p for p in programs if p.pid == owner]
        self.assertEqual(len(running), 1, f"the name is owned by {owner}, none of ours")
        for program in programs:
            if program is not running[0]:
                self.assertEqual(program.wait_exit(), 0, program.stderr())
        self.assertTrue(running[0].running())
        self.assert_one_working_copy(running[0])

    def test_the_running_copy_killed_during_a_hand_over(self):
        first = self.desktop.start_program(name="first")
        roads.wait_launcher(first.wait_window())
        # Stopped, the first copy takes the second's call but cannot answer it; killed, it
        # leaves the second with a call that will never be answered.
        os.kill(first.pid, signal.SIGSTOP)
        second = self.desktop.start_program(name="second")
        wait_until(lambda: self.desktop.has_bus_connection(second.pid), 60,
                   "the second copy to reach the session bus")
        os.kill(first.pid, signal.SIGKILL)
        self.assertEqual(first.wait_exit(), -signal.SIGKILL)
        # The second copy either ends (its hand-over failed) or takes over as the running copy.
        wait_until(lambda: not second.running() or second.windows(), 60,
                   "the second copy to end or to show its window")
        third = self.desktop.start_program(name="third")
        wait_until(lambda: not third.running() or third.windows(), 60,
                   "the third copy to hand over or to show its window")
        running = [p for p in (second, third) if p.running()]
        owner = self.desktop.program_bus_owner()
        self.assertEqual([p.argv and p.pid for p in running], [owner],
                         f"copies still running: {[p.stderr_path.name for p in running]}; "
                         f"the bus name is owned by {owner}")
        if not third.running():
            self.assertEqual(third.wait_exit(), 0, third.stderr())
        self.assert_one_working_copy(running[0])


if __name__ == "__main__":
    unittest.main()
