"""What a service page gets when it asks for the microphone, and for powers beyond the camera and
the microphone; what frames, other pages and screen capture get."""
import json
import unittest

from harness import DesktopTestCase, config, inspector, roads

# Each request settles into one word: what the engine answered on the program's behalf.
ASK = """
(async function () {
  var notification = await Notification.requestPermission();
  var geolocation = await new Promise(function (resolve) {
    navigator.geolocation.getCurrentPosition(
      function () { resolve('granted'); },
      function (e) { resolve(e.code === e.PERMISSION_DENIED ? 'denied' : 'error ' + e.code); });
  });
  veqReport({event: 'asked', notification: notification, geolocation: geolocation});
})();
"""

# The microphone, as a meeting asks for it.
MICROPHONE = """
(async function () {
  try {
    var stream = await navigator.mediaDevices.getUserMedia({audio: true});
    var tracks = stream.getAudioTracks();
    veqReport({event: 'microphone', outcome: 'granted', tracks: tracks.length,
               live: tracks.every(function (t) { return t.readyState === 'live'; })});
    stream.getTracks().forEach(function (t) { t.stop(); });
  } catch (e) {
    veqReport({event: 'microphone', outcome: e.name});
  }
})();
"""

# Asks for one kind of capture and reports how it ended, named by `what`.
ASK_MEDIA = """
async function askMedia(what, ask) {
  try {
    var stream = await ask();
    stream.getTracks().forEach(function (t) { t.stop(); });
    veqReport({event: 'media', what: what, outcome: 'granted'});
  } catch (e) {
    veqReport({event: 'media', what: what, outcome: e.name});
  }
}
function microphone() { return navigator.mediaDevices.getUserMedia({audio: true}); }
"""

# How a page's getDisplayMedia() ends, on each engine.
DISPLAY_REFUSAL = {"qt": "NotAllowedError", "webkit": "OverconstrainedError"}

# Frames that may ask, as far as the page is concerned: another host and the service's host on
# another port.
FRAMES = {
    "foreign": f"https://{config.FOREIGN_HOST}/frame?tag=foreign",
    "port": f"https://{config.MEET_HOST}:{config.ALT_TLS_PORT}/frame?tag=port",
}

# The meeting page: its own microphone, frames that ask for theirs, and on a click (screen
# capture needs one) a capture of the screen, then back to the launcher.
MEETING_WITH_FRAMES = ASK_MEDIA + """
(async function () {
  await askMedia('page', microphone);
  Object.entries(%s).forEach(function ([tag, src]) {
    var frame = document.createElement('iframe');
    frame.allow = 'microphone; camera; display-capture';
    frame.src = src;
    document.body.appendChild(frame);
  });
  addEventListener('click', async function () {
    await askMedia('display', function () { return navigator.mediaDevices.getDisplayMedia(); });
    history.back();
  });
  veqReport({event: 'frames-added'});
})();
""" % json.dumps(FRAMES)

FRAME_ASKS = ASK_MEDIA + "askMedia('frame ' + new URLSearchParams(location.search).get('tag'), " \
    "microphone);"

# The launcher is no page of the service: its request, made through the engine's inspector.
LAUNCHER_ASKS = """navigator.mediaDevices.getUserMedia({audio: true}).then(
  function (s) { s.getTracks().forEach(function (t) { t.stop(); }); return 'granted'; },
  function (e) { return e.name; })"""


class PermissionTest(DesktopTestCase):
    def test_notifications_and_location_are_denied(self):
        program = self.desktop.start_program()
        window = program.wait_window("VEQ Meet")
        self.service.page_scripts["/ask"] = ASK
        roads.open_service_page(window, self.service, "/ask")
        report = self.service.wait_report(event="asked")
        self.assertEqual((report.data["notification"], report.data["geolocation"]),
                         ("denied", "denied"))
        self.assertTrue(program.running())

    def test_the_microphone_is_granted(self):
        # The test desktop has a sound server with a microphone; it has no camera, so the camera,
        # which the same grant covers, cannot be asked for here.
        self.desktop.start_sound_server()
        program = self.desktop.start_program()
        window = program.wait_window("VEQ Meet")
        self.service.page_scripts["/meeting/with-sound"] = MICROPHONE
        roads.join_from_launcher(window, "with-sound")
        report = self.service.wait_report(event="microphone")
        self.assertEqual({k: report.data.get(k) for k in ("outcome", "tracks", "live")},
                         {"outcome": "granted", "tracks": 1, "live": True})
        self.assertTrue(program.running())

    @staticmethod
    def launcher_asks(port):
        launcher = inspector.PageInspector(port, "veqapp://localhost/")
        try:
            return launcher.evaluate(LAUNCHER_ASKS)
        finally:
            launcher.close()

    def test_capture_only_for_the_service_page_itself(self):
        self.desktop.start_sound_server()
        port = inspector.free_port()
        program, window = self.start_on_launcher(
            env=dict(self.desktop.env, **inspector.environment(port)))
        self.assertEqual(self.launcher_asks(port), "NotAllowedError")

        self.service.page_scripts["/meeting/with-frames"] = MEETING_WITH_FRAMES
        self.service.page_scripts["/frame"] = FRAME_ASKS
        roads.join_from_launcher(window, "with-frames")
        self.assertEqual(self.service.wait_report(event="media", what="page").data["outcome"],
                         "granted")
        self.service.wait_report(event="frames-added")
        # Below the frames, wherever a notice above the page puts them: a click on a frame
        # would go to the frame's document.
        window.click(window.geometry().width // 2, window.geometry().height - 40)
        # Screen sharing ends at once on both engines, and the page goes on (back to the
        # launcher, below): Qt WebEngine has it off and refuses it itself; WebKitGTK captures a
        # screen only through the desktop's portal, which this desktop lacks, so it fails before
        # it asks (with a portal, the program refuses: page_permissions_test).
        self.assertEqual(
            self.service.wait_report(event="media", what="display").data["outcome"],
            DISPLAY_REFUSAL[config.ENGINE])
        self.screenshot("after-display-capture")
        # The frames of other origins never even load; none of them got a device.
        self.assertEqual([str(r) for r in self.service.reports(event="media")
                          if r.data["what"].startswith("frame")], [])
        # Back on the launcher, which the service page was: nothing for it either.
        roads.wait_launcher(window)
        self.assertEqual(self.launcher_asks(port), "NotAllowedError")
        self.assertTrue(program.running())


if __name__ == "__main__":
    unittest.main()
