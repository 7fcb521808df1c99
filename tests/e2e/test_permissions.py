"""What a service page gets when it asks for the microphone, and for powers beyond the camera and
the microphone."""
import unittest

from harness import DesktopTestCase, roads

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


if __name__ == "__main__":
    unittest.main()
