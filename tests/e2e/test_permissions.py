"""What a service page gets when it asks for powers beyond the camera and the microphone."""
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


if __name__ == "__main__":
    unittest.main()
