#!/usr/bin/python3
"""The program as a native Wayland client of weston: its window opens at the
designed outer size, a press draws the charts at their client-area
coordinates (looked at on weston's own screenshots), and the window's close
button ends the program with exit status 0.

Weston runs with its desktop shell, so the window has the title bar Qt draws
for it and lands where the shell puts it; the test finds it on the
screenshot. The fields are set and the button pressed through AT-SPI, as a
screen reader user does it: weston's headless backend has no input devices
at all, and there the window is closed by the compositor's own close request.
Its X11 backend, a window on the test's own X server, has a seat fed by real
X input, and there the close button is clicked with xdotool. Either way the
program must exit with 0.

Usage: test_wayland.py FIVECHARTS [WaylandTest.test_name ...]
       test_wayland.py --list
"""

import math
import os
import sys
import unittest

# No compiled copy of the helper module in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (DesktopSession, children, main_window, run_tests,  # noqa: E402
                             wait_for, window_layout, xdotool)


# The window's colour under Qt's own Fusion look, which a client without a
# desktop's platform theme gets; Qt's title bar is painted in it too.
WINDOW = (0xef, 0xef, 0xef)
BLACK, RED, BLUE, GREEN, WHITE = (0, 0, 0), (255, 0, 0), (0, 0, 255), (0, 128, 0), (255, 255, 255)
COLOURS = [BLACK, RED, BLUE, GREEN, WHITE]
VALUES = [10, 20, 30, 40, 50]
BAR_TOPS = [360, 320, 280, 240, 200]
SECTOR_STARTS = [0, 41, 124, 249, 416, 628]  # in steps of 0.01 radian


def sector_middle(i):
    """A point 40 pixels out from the pie's centre, halfway through sector i."""
    angle = 0.01 * (SECTOR_STARTS[i] + SECTOR_STARTS[i + 1]) / 2
    return (math.floor(75 + 40 * math.cos(angle) + 0.5),
            math.floor(75 + 40 * math.sin(angle) + 0.5))


def chart_probes():
    """(client point, colour) pairs that the charts of VALUES put on the
    client area, each bar's edges with the background next to them."""
    probes = []
    for i, (top, colour) in enumerate(zip(BAR_TOPS, COLOURS)):
        middle = 85 + 70 * i
        probes += [((middle, top - 1), WINDOW), ((middle, top), colour),
                   ((middle, 399), colour), ((middle, 400), WINDOW)]
    probes += [(sector_middle(i), colour) for i, colour in enumerate(COLOURS)]
    # The bar chart's 2-pixel axis, in the white the pie leaves the pen in.
    probes += [((46, 300), WINDOW), ((47, 300), WHITE), ((48, 300), WHITE), ((49, 300), WINDOW)]
    return probes


def button_probes():
    """The draw button in the client area: its white top left edge, its
    shadow at the bottom right, its face and the window around it. Qt
    places the controls in client coordinates, so the charts found at the
    same origin are at theirs."""
    x, y, width, height = window_layout()["button"]
    right, bottom = x + width - 1, y + height - 1
    return [((x - 1, y), WINDOW), ((x, y), WHITE), ((right, bottom), (0x76, 0x76, 0x76)),
            ((right + 1, bottom), WINDOW), ((x + 6, y + 4), (0xef, 0xef, 0xef))]



def load(path):
    from PIL import Image
    return Image.open(path).convert("RGB")


def window_rect(image):
    """The bounding box (left, top, width, height) of the window's colour."""
    from PIL import Image, ImageChops
    bands = ImageChops.difference(image, Image.new("RGB", image.size, WINDOW)).split()
    exact = [band.point(lambda v: 255 if v == 0 else 0) for band in bands]
    box = ImageChops.darker(ImageChops.darker(exact[0], exact[1]), exact[2]).getbbox()
    if box is None:
        return None
    left, top, right, bottom = box
    return left, top, right - left, bottom - top


def matches(image, origin, probes):
    pixels = image.load()
    return all(pixels[origin[0] + x, origin[1] + y] == colour for (x, y), colour in probes)


class WaylandTest(unittest.TestCase):
    def start(self, backend):
        # The window's outer size is its designed size, as on X11.
        self.outer_size = tuple(window_layout()["window"][2:])
        self.session = DesktopSession()
        self.addCleanup(self.session.end)
        self.session.start_buses()
        self.backend = backend
        self.session.start_weston(backend)
        self.session.start_program(self.program, "wayland")
        self.app = self.session.application()

    def shot(self, name):
        # Kept in the session's folder, which goes with the session.
        path = os.path.join(self.session.folder, name + ".png")
        self.session.screenshot(path)
        return load(path)

    def objects(self):
        """The window's objects by name."""
        found = {}

        def walk(accessible):
            for child in children(accessible):
                found.setdefault(child.name, child)
                walk(child)
        walk(main_window(self.app))
        return found

    def opens_and_draws_at_client_coordinates(self):
        """Checks the window and a press; gives back the window's rectangle
        on the screenshot and its client area's origin in it."""
        before = wait_for(lambda: self.window_shown(), 60, "the window on the screenshot")
        outer = window_rect(before)
        self.assertEqual(outer[2:], self.outer_size, "outer size of the window at %r" % (outer,))
        if self.backend == "x11":
            self.rest_pointer_beside(outer)

        objects = self.objects()
        chart_area = objects["Построить"].parent
        client = chart_area.queryComponent().getSize()
        for number, value in enumerate(VALUES, start=1):
            objects["Значение %d" % number].queryValue().currentValue = value
        description = chart_area.description
        action = objects["Построить"].queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("Press"))
        wait_for(lambda: chart_area.description != description, 30, "the press")

        # Every origin inside the window at which both the charts and the
        # button show; Qt's title bar lies above the client area.
        probes = button_probes() + chart_probes()

        def origins():
            image = self.shot("after")
            found = []
            for dy in range(0, self.outer_size[1] - client[1] + 1):
                for dx in range(0, self.outer_size[0] - client[0] + 1):
                    origin = (outer[0] + dx, outer[1] + dy)
                    if matches(image, origin, probes):
                        found.append(origin)
            return found

        found = wait_for(origins, 30, "the charts on the screenshot")
        self.assertEqual(len(found), 1, "charts found at %r" % found)
        origin = found[0]
        # Nothing of the charts was there before the press.
        self.assertFalse(any(before.getpixel((origin[0] + x, origin[1] + y)) != WINDOW
                             for (x, y), _ in chart_probes()))
        print("window %r, client area %r at %r" % (outer, client, origin))
        return outer, origin

    def rest_pointer_beside(self, outer):
        """Brings weston's pointer onto its background, in the corner of its
        screen farthest from the window. Weston 14 keeps its pointer inside its
        screen while the X pointer is outside its window, and once the
        window has drawn, that pointer, over the window, shows Qt's cursor,
        which weston draws into its shots (there over the draw button's
        corner, where the charts are looked for). Weston's
        window lies at the top left of the X screen, with its screen's
        pixels at the same coordinates."""
        width, height = self.session.weston_size
        x = width - 10 if outer[0] + outer[2] // 2 < width // 2 else 10
        y = height - 10 if outer[1] + outer[3] // 2 < height // 2 else 10
        xdotool("mousemove", str(x), str(y))

    def window_shown(self):
        image = self.shot("before")
        rect = window_rect(image)
        return image if rect is not None and rect[2:] == self.outer_size else None

    def test_headless_window_and_charts(self):
        self.start("headless")
        self.opens_and_draws_at_client_coordinates()
        # A headless weston has no seat for a user's click: weston itself
        # asks the window to close, as its own close would.
        self.assertEqual(self.session.close_program(), 0,
                         "the program's exit status once weston closed its window")

    def test_x11_backend_window_charts_and_close_button(self):
        self.start("x11")
        # The pointer rests outside weston's window until the window shows,
        # and then on weston's background (rest_pointer_beside), so that it
        # comes into the window as a user's does, and stays off the shots.
        xdotool("mousemove", "1279", "1023")
        outer, origin = self.opens_and_draws_at_client_coordinates()

        # The close button is the rightmost mark on the title bar.
        image = self.shot("title")
        marks = [(x, y) for y in range(outer[1], origin[1])
                 for x in range(outer[0] + outer[2] - 40, outer[0] + outer[2])
                 if sum(image.getpixel((x, y))) < 300]
        self.assertTrue(marks, "no buttons on the title bar")
        rightmost = max(x for x, _ in marks)
        glyph = [(x, y) for x, y in marks if x > rightmost - 14]
        centre = (sum(x for x, _ in glyph) // len(glyph), sum(y for _, y in glyph) // len(glyph))
        # Qt's title bar takes a press on the button it has seen the pointer
        # enter, so the pointer rests there a moment first. On a machine
        # whose every core was busy a click was still lost once in some
        # thirty runs, somewhere between weston and Qt's title bar, and the
        # program saw no close; as a user would, the test clicks again then
        # (three clicks at most).
        # A close request the program itself ignored would fail the X11 and
        # headless tests, which ask once.
        xdotool("mousemove", str(centre[0]), str(centre[1]))
        for click in range(1, 4):
            xdotool("sleep", "0.5", "click", "1")
            try:
                status = self.session.wait_for_exit(20 if click < 3 else 60)
                break
            except AssertionError:
                print("the click %d on the close button at %r did not end the program"
                      % (click, centre))
                if click == 3:
                    raise
        self.assertEqual(status, 0,
                         "the program's exit status once its close button at %r was clicked"
                         % (centre,))


if __name__ == "__main__":
    sys.exit(run_tests(WaylandTest, __file__))
