"""A meeting for real: the window joins a room of the stand-in service that carries a call, and a
second participant, headless Chromium, joins it too (harness/chromium_peer.py); both send their
engine's fake camera and microphone, asked for by the test's environment, never by the program.
Each end's getStats shows the other's video decoded and its audio received, second after
second. A frame of another site in the room is refused the microphone and the call goes on.
Leaving the room ends the window's capture: the peer stops receiving, and the program lets the
screen sleep again. On an engine without WebRTC (Debian's WebKitGTK) the room shows the notice
that sends the person to the browser instead."""
import unittest

from harness import DesktopTestCase, call_stats, config, inspector, roads, wait_until
from harness import notice as notices
from harness.chromium_peer import FAKE_DEVICES, ChromiumPeer
from harness.engines import only_on

CODE = "qoq-call-one"
ROOM = f"https://{config.MEET_HOST}/meeting/{CODE}"
SECONDS = 6
SCREEN_ON = "Uchrashuv davom etmoqda"
NOTICE = "Bu kompyuterda video aloqa ilova ichida ishlamaydi."
# The Qt engine's fake devices, set in the program's environment as a tester does.
FAKE_ENVIRONMENT = {"QTWEBENGINE_CHROMIUM_FLAGS": FAKE_DEVICES}


class CallTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.service.calls.open(CODE)

    def start_window(self):
        """The program on its launcher with its fake devices and its inspector listening."""
        port = inspector.free_port()
        program, window = self.start_on_launcher(
            env=dict(self.desktop.env, **FAKE_ENVIRONMENT, **inspector.environment(port)))
        return program, window, port

    def peer(self):
        peer = ChromiumPeer(self.desktop, ROOM)
        self.addCleanup(peer.close)
        self.service.wait_report(event="call", state="joined", host=config.MEET_HOST)
        return peer

    def in_call(self, port, peer):
        """Waits for the window's page in the room, connected and receiving at both ends."""
        room = inspector.DevToolsPageInspector(port, ROOM)
        self.addCleanup(room.close)
        call_stats.wait_flowing(room, peer.page)
        return room

    def assert_call_goes_on(self, room, peer, seconds, name):
        """Over `seconds`, each end decodes more of the other's frames and receives more of its
        audio packets in every second, so the picture never stands still for a second; the
        figures, with the engine's count of freezes (a frame late by more than three times the
        mean, which a busy shared machine makes too) and the picture's sizes, go to the
        artifacts."""
        series = call_stats.readings({"window": room, "peer": peer.page}, seconds)
        text = "\n".join(f"{end} receives:\n{call_stats.table(s)}" for end, s in series.items())
        (self.artifacts / f"{name}.txt").write_text(text + "\n")
        print(f"\n{name}:\n{text}")
        for end, readings in series.items():
            figures = [call_stats.received(s) for s in readings]
            for (frames, packets, _), (more_frames, more_packets, _) in zip(figures, figures[1:]):
                self.assertGreater(more_frames, frames, f"{end}: no frame decoded in a second\n{text}")
                self.assertGreater(more_packets, packets, f"{end}: no audio in a second\n{text}")
            # The camera's size reaches the other end; a sender short of CPU on a loaded machine
            # may then send a smaller picture for a while, as engines do in a call.
            sizes = {(r["video"]["width"], r["video"]["height"]) for r in readings}
            self.assertIn((640, 480), sizes, f"{end}: never the camera's size\n{text}")
        return series

    def assert_peer_stops_receiving(self, peer):
        """The window's tracks have ended: nothing more reaches the peer from it."""
        last = [None]

        def stopped():
            now = call_stats.received(call_stats.read(peer.page))[:2]
            same, last[0] = now == last[0], now
            return same
        wait_until(stopped, 60, "the peer to stop receiving the window's media", interval=2)

    @only_on("qt", "Debian's WebKitGTK has no WebRTC: there a room shows the notice "
                   "(test_a_call_room_shows_the_notice)")
    def test_a_call_from_the_launcher_a_foreign_frame_refused_and_the_leave(self):
        inhibitions = self.desktop.start_inhibit_service()
        program, window, port = self.start_window()
        peer = self.peer()
        roads.join_from_launcher(window, CODE)
        room = self.in_call(port, peer)
        # The program's own inhibition (the engine adds its own for the playing videos).
        wait_until(lambda: [i for i in inhibitions.held() if i.reason == SCREEN_ON], 45,
                   "the program to keep the screen on")
        self.assert_call_goes_on(room, peer, SECONDS, "call-from-launcher")
        print(f"screenshot of the window in the call: {self.screenshot('in-the-call')}")

        # Frames of other origins ask for the microphone: another site's frame is not even
        # loaded (the window loads no frame of another origin); a sandboxed document of the
        # page's own, whose origin is no site's, is refused (the engine refuses an opaque
        # origin with SecurityError before the program is asked); the call goes on.
        mark = self.service.mark()
        room.evaluate("veqCall.addForeignFrames()")
        asked = self.service.wait_report(after=mark, event="frame-microphone", frame="null")
        self.assertEqual(asked.data["outcome"], "refused")
        self.assertIn(asked.data["error"], ("NotAllowedError", "SecurityError"))
        self.assert_call_goes_on(room, peer, 3, "call-after-the-foreign-frames")
        self.assertEqual([str(r) for r in self.service.reports(after=mark, event="frame-microphone")
                          if r.data["outcome"] != "refused"], [])
        self.assertEqual([str(r) for r in self.service.requests(host=config.FOREIGN_HOST)], [])

        # The page's own leave button, clicked: the window back on its launcher, the capture
        # over.
        box = room.evaluate("(function (r) { return [r.x, r.y, r.width, r.height]; })"
                            "(document.getElementById('leave').getBoundingClientRect())")
        window.click(int(box[0] + box[2] / 2), int(box[1] + box[3] / 2))
        roads.wait_launcher(window)
        self.assert_peer_stops_receiving(peer)
        inhibitions.wait_held(0)
        self.assertEqual(sum(i.reason == SCREEN_ON for i in inhibitions.inhibitions()), 1)
        self.assertTrue(program.running())

    @only_on("qt", "Debian's WebKitGTK has no WebRTC: there a room shows the notice "
                   "(test_a_call_room_shows_the_notice)")
    def test_a_call_from_a_link_and_back(self):
        self.desktop.install_program_integration()
        program, window, port = self.start_window()
        peer = self.peer()
        roads.open_link(self.desktop, f"veqmeet://meeting/{CODE}")
        room = self.in_call(port, peer)
        self.assert_call_goes_on(room, peer, SECONDS, "call-from-a-link")
        roads.go_back(window)
        roads.wait_launcher(window)
        self.assert_peer_stops_receiving(peer)
        self.assertTrue(program.running())

    @only_on("webkit", "Qt WebEngine carries WebRTC: there the room holds the call")
    def test_a_call_room_shows_the_notice(self):
        program, window, _ = self.start_window()
        peer = self.peer()
        roads.join_from_launcher(window, CODE)
        self.assertEqual(self.service.wait_report(event="call", state="no-webrtc").data["page"],
                         "call")
        self.assertEqual(notices.wait_notice(self.desktop, program.pid).texts, [NOTICE])
        self.assertEqual(self.service.calls.participants(CODE), 1)  # the peer alone
        self.screenshot("call-room-notice")
        self.assertIsNone(call_stats.read(peer.page).get("video"))


if __name__ == "__main__":
    unittest.main()
