"""The launcher page as the running program draws it: the wide and the narrow layout as the
window is resized, and a page that keeps its state while the window is hidden."""
import unittest

from harness import DesktopTestCase, TimeoutExpired, roads, wait_until
from harness.panel import Panel

HEIGHT = 620
# The photo panel's share of the width in the wide layout.
PANEL_SHARE = 0.44
# The narrow banner holds the brand row only (44 px mark and 14 px padding above and below);
# with the clock it would be well over 100 px.
BANNER_HEIGHT = range(50, 100)


def _white(data, i, floor=245):
    return min(data[i:i + 3]) >= floor


def measure(window):
    """What tells the two layouts apart in the window's pixels, as a dict."""
    width, height, data = window.capture()

    def at(x, y):
        return (y * width + x) * 3

    def white_run(points):
        return all(_white(data, at(x, y)) for x, y in points)

    # Where white begins along the top row: the photo panel's right edge, or None when the
    # photo spans the whole width (the banner).
    edge = next((x for x in range(width - 10)
                 if white_run((x + k, 10) for k in range(10))), None)
    # Where white begins down the left edge: the banner's height, or None for a full-height
    # panel.
    band = next((y for y in range(height - 10)
                 if white_run((5, y + k) for k in range(10))), None)
    button = window.find_colour(roads.LAUNCHER_BUTTON_BLUE)
    # The clock's white digits at the foot of the panel (the photo itself has no pure white).
    clock = sum(1 for y in range(int(height * 0.7), height) for x in range(0, int(width * PANEL_SHARE))
                if _white(data, at(x, y), floor=252)) if edge else 0
    # The brand name's white letters in the banner.
    brand = sum(1 for y in range(0, band) for x in range(width)
                if _white(data, at(x, y), floor=240)) if band else 0
    return {"width": width, "edge": edge, "band": band, "button": button, "clock": clock,
            "brand": brand}


def layout(m):
    """"wide", "narrow", or None when the pixels fit neither."""
    width, button = m["width"], m["button"]
    if button is None:
        return None
    button_centre = (button[0] + button[2]) / 2
    if (m["edge"] is not None and abs(m["edge"] - round(width * PANEL_SHARE)) <= 2
            and m["band"] is None and m["clock"] >= 300
            and abs(button_centre - (m["edge"] + width) / 2) <= 3):
        return "wide"
    if (m["edge"] is None and m["band"] in BANNER_HEIGHT and m["brand"] >= 100
            and abs(button_centre - width / 2) <= 3):
        return "narrow"
    return None


class LauncherLookTest(DesktopTestCase):
    def test_wide_and_narrow_layouts_follow_the_width(self):
        program = self.desktop.start_program()
        window = program.wait_window()
        roads.wait_launcher(window)
        # (window width, layout): the narrow layout holds up to 740 px of viewport inclusive.
        for step, (width, expected) in enumerate(((940, "wide"), (741, "wide"), (740, "narrow"),
                                                  (600, "narrow"), (940, "wide"))):
            with self.subTest(width=width):
                window.resize(width, HEIGHT)
                window.wait_size(width, HEIGHT)
                seen = {}

                def settled():
                    seen.update(measure(window))
                    return layout(seen) == expected
                try:
                    wait_until(settled, 30, f"the {expected} layout at {width} px")
                except TimeoutExpired:
                    self.fail(f"not the {expected} layout at {width}x{HEIGHT}: {seen}")
                finally:
                    self.desktop.x11.screenshot(self.artifacts / f"{step}-{width}x{HEIGHT}.png",
                                                window=window.id)


class LauncherStateTest(DesktopTestCase):
    tray_host = True

    def test_the_page_keeps_what_was_typed_while_hidden_in_the_tray(self):
        program = self.desktop.start_program()
        window = program.wait_window()
        self.desktop.tray.wait_item()
        panel = Panel(self.desktop)
        roads.focus_launcher_field(window)
        window.x11.type("123456789")
        self.screenshot("typed")

        window.close()
        window.wait_unmapped()
        panel.click_icon(button=1)
        window.wait_viewable()
        self.screenshot("shown-again")
        # The code is still in the field: Enter there sends it. Had the page been reloaded
        # or the field emptied, the required field would refuse to submit.
        left, top, right, _ = roads.wait_launcher(window)
        # The field is the 50 px box 14 px above the join button.
        window.click((left + right) // 2, top - 14 - 25)
        window.x11.key("Return")
        self.service.wait_request(path="/meeting/123-456-789")
        self.assertTrue(program.running())


if __name__ == "__main__":
    unittest.main()
