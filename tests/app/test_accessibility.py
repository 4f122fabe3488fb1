#!/usr/bin/python3
"""The program as a screen reader meets it: through AT-SPI, on a session bus
and an accessibility bus of the test's own, against the running program on
the test's X server.

Usage: test_accessibility.py FIVECHARTS [AccessibilityTest.test_name ...]
       test_accessibility.py --list
"""

import os
import re
import sys
import unittest

# No compiled copy of the helper module in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (WINDOW_TITLE, DesktopSession, children, find,  # noqa: E402
                             main_window, run_tests, wait_for)


ONES_DESCRIPTION = ("Значение 1: 1 — 19,9 % круга; Значение 2: 1 — 19,9 % круга; "
                    "Значение 3: 1 — 19,9 % круга; Значение 4: 1 — 19,9 % круга; "
                    "Значение 5: 1 — 20,4 % круга.")
TEN_TO_FIFTY_DESCRIPTION = ("Значение 1: 10 — 6,5 % круга; Значение 2: 20 — 13,2 % круга; "
                            "Значение 3: 30 — 19,9 % круга; Значение 4: 40 — 26,6 % круга; "
                            "Значение 5: 50 — 33,8 % круга.")


def states(accessible):
    import pyatspi
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def actions(accessible):
    action = accessible.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def press(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))


# What each property of an object reads as, through the interface a screen
# reader uses for it. Roles are AT-SPI's role constants: the names AT-SPI
# gives them are one release's wording ("push button" became "button").
PROPERTIES = {
    "role": lambda a: a.getRole(),
    "name": lambda a: a.name,
    "description": lambda a: a.description,
    "actions": actions,
    "focusable": lambda a: "focusable" in states(a),
    "editable": lambda a: "editable" in states(a),
    "multi line": lambda a: "multi-line" in states(a),
    "value": lambda a: a.queryValue().currentValue,
    "minimum": lambda a: a.queryValue().minimumValue,
    "maximum": lambda a: a.queryValue().maximumValue,
    "step": lambda a: a.queryValue().minimumIncrement,
    "text": lambda a: a.queryText().getText(0, -1),
    "children": lambda a: [(c.getRole(), c.name) for c in children(a)],
}


def field_rows(number):
    import pyatspi
    field = "field %d" % number
    name = "Значение %d" % number
    return [
        (field, "role", pyatspi.ROLE_SPIN_BUTTON),
        (field, "name", name),
        (field, "editable", True),
        (field, "multi line", False),
        (field, "value", 1.0),
        (field, "minimum", 1.0),
        (field, "maximum", 10000.0),
        (field, "step", 1.0),
        (field, "text", "1"),
        (field, "children", [(pyatspi.ROLE_PUSH_BUTTON, name + ": увеличить"),
                             (pyatspi.ROLE_PUSH_BUTTON, name + ": уменьшить")]),
        (field + " up", "actions", ["Press"]),
        (field + " down", "actions", ["Press"]),
    ]


def window_rows():
    """One row per object and property of the window as it opens."""
    import pyatspi
    return [
        ("window", "role", pyatspi.ROLE_FRAME),
        ("window", "name", "Дивелан"),
        ("chart area", "role", pyatspi.ROLE_FILLER),
        ("chart area", "name", "Диаграммы"),
        ("chart area", "description", "Диаграммы ещё не построены."),
        ("draw button", "role", pyatspi.ROLE_PUSH_BUTTON),
        ("draw button", "name", "Построить"),
        ("draw button", "actions", ["Press"]),
        ("draw button", "focusable", False),
    ] + [row for number in range(1, 6) for row in field_rows(number)]


class AccessibilityTest(unittest.TestCase):
    def setUp(self):
        self.session = DesktopSession()
        try:
            self.session.start_buses()
            self.session.start_program(self.program, "xcb")
            self.session.program_window()
            self.app = self.session.application()
        except BaseException:
            self.session.end()
            raise

    def tearDown(self):
        # Every test ends the program as a user does, and it must exit
        # cleanly: a sanitizer build checks it for leaks then.
        try:
            status = self.session.close_program()
        finally:
            self.session.end()
        self.assertEqual(status, 0, "the program's exit status once its window was closed")

    def objects(self):
        """The window's objects by the names the rows use. The chart area is
        the draw button's parent, the up and down buttons the fields'
        children, so each is found however it is named."""
        import pyatspi
        window = main_window(self.app)
        button = find(window, lambda a: a.name == "Построить")
        found = {"window": window, "draw button": button, "chart area": button.parent}
        for number in range(1, 6):
            field = find(window, lambda a, n=number: a.name == "Значение %d" % n)
            found["field %d" % number] = field
            buttons = [c for c in children(field) if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
            found["field %d up" % number] = buttons[0] if len(buttons) > 0 else None
            found["field %d down" % number] = buttons[1] if len(buttons) > 1 else None
        return found

    def check_rows(self, rows):
        objects = self.objects()
        for name, prop, expected in rows:
            with self.subTest(object=name, property=prop):
                accessible = objects[name]
                self.assertIsNotNone(accessible, "no such object")
                self.assertEqual(PROPERTIES[prop](accessible), expected)

    def focus(self, field):
        """Moves the focus into the field, as a screen reader's user tabbing there would."""
        field.queryComponent().grabFocus()
        wait_for(lambda: "focused" in states(field), 30, "the field's focus")

    def close_error_box(self):
        """Waits for the box a failed press of a sum of 0 shows, checks what
        it says, and closes it with its OK button."""
        box = wait_for(lambda: next((w for w in children(self.app) if w.name != WINDOW_TITLE),
                                    None), 30, "the error box")
        import pyatspi
        self.assertIsNotNone(find(box, lambda a: "division by zero" in a.name))
        press(find(box, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "OK"))
        wait_for(lambda: self.app.childCount == 1, 30, "the box to close")

    def description_becomes(self, expected):
        chart_area = self.objects()["chart area"]
        try:
            wait_for(lambda: chart_area.description == expected, 30, "the description")
        except TimeoutError:
            pass
        self.assertEqual(chart_area.description, expected)

    def test_window_objects_and_properties(self):
        self.check_rows(window_rows())

    def test_value_is_what_a_press_reads_and_is_set_as_stepping_sets_it(self):
        # (the text before, how the field is written and with what, its text
        # and value after)
        rows = [
            ("1", "value", 42.0, "42", 42.0),
            ("1", "value", 20000.0, "10000", 10000.0),
            ("5", "value", 0.0, "1", 1.0),
            ("5", "value", 1e300, "10000", 10000.0),
            ("5", "value", -1e300, "1", 1.0),
            ("1", "value", 2.6, "3", 3.0),
            ("1", "text", "20000", "20000", 20000.0),
            ("1", "text", "-4", "-4", -4.0),
            ("1", "text", "  $1F", "  $1F", 31.0),
            ("1", "text", "12.5", "12.5", 1.0),
            ("1", "up", None, "2", 2.0),
            ("2", "down", None, "1", 1.0),
        ]
        objects = self.objects()
        field = objects["field 3"]
        # Its text is written as given only while it has the focus, as typing
        # writes it (test_writes_without_the_focus_are_brought_into_range).
        self.focus(field)
        for before, how, what, text, value in rows:
            with self.subTest(before=before, how=how, what=what):
                field.queryEditableText().setTextContents(before)
                if how == "value":
                    field.queryValue().currentValue = what
                elif how == "text":
                    field.queryEditableText().setTextContents(what)
                else:
                    press(objects["field 3 " + how])
                try:
                    # A button's Press clicks it a moment later.
                    wait_for(lambda: field.queryText().getText(0, -1) == text, 10, "the text")
                except TimeoutError:
                    pass
                self.assertEqual(field.queryText().getText(0, -1), text)
                self.assertEqual(field.queryValue().currentValue, value)

    def test_press_describes_the_charts_and_leaves_the_focus(self):
        objects = self.objects()
        for number, value in zip(range(1, 6), (10, 20, 30, 40, 50)):
            objects["field %d" % number].queryValue().currentValue = value
        field = objects["field 5"]
        self.focus(field)

        press(objects["draw button"])
        self.description_becomes(TEN_TO_FIFTY_DESCRIPTION)
        self.assertIn("focused", states(field))
        self.assertNotIn("focused", states(objects["draw button"]))

    def test_failed_press_keeps_the_last_description(self):
        objects = self.objects()
        press(objects["draw button"])
        self.description_becomes(ONES_DESCRIPTION)

        # 1 + 1 + 1 + 1 - 4, typed into the focused fifth field: the sum is 0
        # and the press fails with a box.
        self.focus(objects["field 5"])
        objects["field 5"].queryEditableText().setTextContents("-4")
        press(objects["draw button"])
        self.close_error_box()
        self.assertEqual(objects["chart area"].description, ONES_DESCRIPTION)

        # The window goes on: the next press that draws is described.
        objects["field 5"].queryEditableText().setTextContents("46")
        press(objects["draw button"])
        self.description_becomes(
            "Значение 1: 1 — 1,9 % круга; Значение 2: 1 — 1,9 % круга; "
            "Значение 3: 1 — 1,9 % круга; Значение 4: 1 — 1,9 % круга; "
            "Значение 5: 46 — 92,4 % круга.")

    def test_writes_without_the_focus_are_brought_into_range(self):
        # The first field has the focus; the others are written through
        # EditableText as a screen reader may write them, without the focus.
        objects = self.objects()
        self.assertIn("focused", states(objects["field 1"]))
        objects["field 5"].queryEditableText().setTextContents("-2000000000")
        objects["field 2"].queryEditableText().setTextContents("2000000000")
        third = objects["field 3"].queryEditableText()
        third.deleteText(0, objects["field 3"].queryText().characterCount)
        third.insertText(0, "-2000000000", len("-2000000000"))
        # Put before the 1, this is no number at all, and reads as 1.
        objects["field 4"].queryEditableText().insertText(0, "-2000000000", len("-2000000000"))
        texts = [objects["field %d" % n].queryText().getText(0, -1) for n in range(2, 6)]
        self.assertEqual(texts, ["10000", "1", "-20000000001", "1"])
        self.assertIn("focused", states(objects["field 1"]))

        # The press draws (no box), and what it drew was read from the fields
        # as 1..10000 only.
        press(objects["draw button"])
        chart_area = objects["chart area"]
        wait_for(lambda: chart_area.description != "Диаграммы ещё не построены.", 5,
                 "the charts")
        drawn = [int(value) for value in
                 re.findall(r"Значение \d: (-?\d+) —", chart_area.description)]
        self.assertEqual(drawn, [1, 10000, 1, 1, 1])
        self.assertEqual(self.app.childCount, 1)

    def test_press_shows_the_charts_notification_anew(self):
        # The object a screen reader speaks after a press: a notification
        # among the window's children, hidden until a press draws, then shown
        # over the charts with their description as its name, and hidden and
        # shown again by every press that draws, so it is heard each time.
        import pyatspi
        from gi.repository import GLib
        objects = self.objects()
        window = objects["window"]
        notification = find(window, lambda a: a.getRole() == pyatspi.ROLE_NOTIFICATION)
        self.assertIsNotNone(notification)
        self.assertEqual(notification.parent, window)
        self.assertEqual(notification.childCount, 0)
        self.assertFalse({"showing", "visible"} & states(notification))
        self.assertEqual(notification.name, "")

        heard = []
        # The names the changes of the name carry, where the bridge sends one
        # (Qt 6.8's does; 6.4's sends the object): libatspi caches it as the
        # name, so it must be the name a reader then asks for.
        carried = []

        def listen(event):
            if event.source == notification:
                heard.append((event.type, event.detail1))
                if (event.type == "object:property-change:accessible-name"
                        and isinstance(event.any_data, str)):
                    carried.append(event.any_data)

        def heard_now():
            while GLib.MainContext.default().iteration(False):
                pass
            return list(heard)

        values = []
        pyatspi.Registry.registerEventListener(
            listen, "object:state-changed:showing", "object:property-change:accessible-name")
        pyatspi.Registry.registerEventListener(
            values.append, "object:property-change:accessible-value")
        # The program sends only the events asked for, once it has heard of
        # the asking: a step of a field's value tells when it has.
        step = objects["field 4"].queryValue()

        def value_heard():
            step.currentValue = 3.0 - step.currentValue
            heard_now()
            return values
        wait_for(value_heard, 5, "the events asked for")
        step.currentValue = 1.0
        heard.clear()

        shown = [("object:property-change:accessible-name", 0),
                 ("object:state-changed:showing", 1)]
        press(objects["draw button"])
        wait_for(lambda: heard_now() == shown, 5, "the notification to show")
        self.assertEqual(notification.name, ONES_DESCRIPTION)
        self.assertLessEqual(set(carried), {ONES_DESCRIPTION})
        self.assertTrue({"showing", "visible"} <= states(notification))
        # Over the charts, from the pie to the bars, and clear of the controls.
        box = notification.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        area = objects["chart area"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        for x, y in ((15, 15), (401, 401)):
            self.assertTrue(box.x <= area.x + x < box.x + box.width
                            and box.y <= area.y + y < box.y + box.height, (x, y, box))
        for number in range(1, 6):
            field = objects["field %d" % number].queryComponent().getExtents(
                pyatspi.DESKTOP_COORDS)
            self.assertLessEqual(box.x + box.width, field.x)

        # The same charts again: hidden, then shown, so a screen reader hears them.
        heard.clear()
        carried.clear()
        press(objects["draw button"])
        wait_for(lambda: heard_now() == [("object:state-changed:showing", 0)] + shown, 5,
                 "the notification to show again")
        self.assertLessEqual(set(carried), {ONES_DESCRIPTION})

        # A press that fails leaves it as it is: only the next drawing is heard.
        heard.clear()
        carried.clear()
        self.focus(objects["field 5"])
        objects["field 5"].queryEditableText().setTextContents("-4")
        press(objects["draw button"])
        self.close_error_box()
        objects["field 5"].queryEditableText().setTextContents("46")
        press(objects["draw button"])
        wait_for(lambda: ("object:state-changed:showing", 1) in heard_now(), 5,
                 "the notification to show")
        self.assertEqual(heard_now(), [("object:state-changed:showing", 0)] + shown)
        self.assertIn("Значение 5: 46 — 92,4 % круга.", notification.name)
        self.assertLessEqual(set(carried), {notification.name})


if __name__ == "__main__":
    sys.exit(run_tests(AccessibilityTest, __file__))
