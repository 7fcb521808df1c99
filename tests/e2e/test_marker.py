"""Which pages are told that they run inside the desktop shell (window.veqDesktop)."""
import json
import unittest

from harness import DesktopTestCase, config, roads, wait_until

MARKER = {"isDesktop": True, "isVeqShell": True}
SERVICE_ORIGIN = f"https://{config.MEET_HOST}"


class MarkerTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.program = self.desktop.start_program()
        self.window = self.program.wait_window("VEQ Meet")

    def assertNoMarkerOutsideServiceMainFrames(self):
        """Whatever loaded: only top-level documents of the service's origin have the marker."""
        for report in self.service.reports(event="load"):
            if report.data["origin"] == SERVICE_ORIGIN and not report.data["frame"]:
                continue
            with self.subTest(report=str(report)):
                self.assertEqual(report.data["veqDesktopType"], "undefined")

    def assertMarker(self, report):
        self.assertEqual(report.data["veqDesktopType"], "object", str(report))
        self.assertEqual(json.loads(report.data["veqDesktop"]), MARKER, str(report))

    def test_service_pages_see_the_marker_from_their_first_script_on_every_load(self):
        path, query = roads.room_address("123-456-789")
        # The room reloads itself once, then moves on to a page with frames of four origins.
        self.service.page_scripts[path] = """
if (!sessionStorage.getItem('reloaded')) {
  sessionStorage.setItem('reloaded', '1');
  location.reload();
} else {
  location.href = '/frames';
}"""
        roads.join_from_launcher(self.window, "123456789")
        request = self.service.wait_request(path=path)
        self.assertEqual((request.scheme, request.port, request.host, request.query),
                         ("https", 443, config.MEET_HOST, query))

        frames_page = self.service.wait_report(page="frames", event="load")
        # Reports travel on their own; the room's two may land after the next page's.
        rooms = wait_until(lambda: self.service.reports(page="meeting", event="load")[1:] and
                           self.service.reports(page="meeting", event="load"),
                           30, "the room's load and its reload to report")
        self.assertEqual(len(rooms), 2, "the room should have loaded, then reloaded once")
        for report in rooms + [frames_page]:
            with self.subTest(page=report.data["href"]):
                self.assertFalse(report.data["frame"])
                self.assertMarker(report)

        # Frames never get the marker: not of the service's origin, not of its host on
        # another port, not of another host, not over http. Once the page's load event has
        # fired, every frame that was going to load has been requested; the service's own
        # frame is always among them, whether the others load is the navigation policy's.
        self.service.wait_report(page="frames", event="frames-done")
        requested = {e.params["tag"][0]: e for e in self.service.requests(path="/frame")}
        self.assertIn("same", requested)
        for tag, entry in requested.items():
            with self.subTest(frame=tag):
                report = self.service.wait_report(page="frame", tag=tag)
                self.assertEqual((report.data["origin"], report.data["frame"]), (entry.origin, True))
                self.assertEqual(report.data["veqDesktopType"], "undefined")
        self.screenshot("frames")
        self.assertNoMarkerOutsideServiceMainFrames()


if __name__ == "__main__":
    unittest.main()
