#!/usr/bin/python3
"""The program with a clipboard (or primary selection) owner that answers
late, in part or never: the window must keep answering, pastes that come
late must land, and those that never come must not hold anything up.

The window is pinged with _NET_WM_PING every 50 ms, as a window manager
pings it to tell a hung program, while the user pastes with Ctrl+V,
Shift+Insert, the middle button or the field's menu, or only opens the
menu; the longest time a ping waited for its answer is how long the window
was frozen. The owners are small X clients (selection_owner.py); input is
real X input through xdotool.

Usage: test_stuck_clipboard_owner.py FIVECHARTS [StuckOwnerTest.test_name ...]
       test_stuck_clipboard_owner.py --list
"""

import ctypes
import os
import queue
import select
import subprocess
import sys
import threading
import time
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from desktop_session import (DesktopSession, field_point, run_tests, wait_for,  # noqa: E402
                             xdotool)

from Xlib import X, Xatom, display  # noqa: E402
from Xlib.protocol import event  # noqa: E402

OWNER = os.path.join(HERE, "selection_owner.py")
# How long a read waits for an owner that makes no progress.
OWNER_TIMEOUT = 5.0
# The longest a ping may wait for its answer: the window answers in
# milliseconds when idle; this leaves room for a loaded machine and a
# sanitizer build, and is far below one owner's timeout.
FROZEN_AT_MOST = 1.0
# The longest the menu may take to show, counted from starting xdotool's
# click: that and the polling for the menu take their time on a loaded
# machine; Qt's clipboard took 10 s.
MENU_SHOWN_WITHIN = 2.5
class Pinger(threading.Thread):
    """Pings a window with _NET_WM_PING every 50 ms on a connection of its
    own and notes when each answer comes back: sent to the root window, as
    the protocol has it, to the clients that listen there (Qt's answer
    reaches those that select structure notifications on it)."""

    def __init__(self, window_id):
        super().__init__(daemon=True)
        self.connection = display.Display()
        self.root = self.connection.screen().root
        self.root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
        self.protocols = self.connection.intern_atom("WM_PROTOCOLS")
        self.ping = self.connection.intern_atom("_NET_WM_PING")
        self.window = self.connection.create_resource_object("window", window_id)
        self.sent = {}
        self.answered = {}
        self.stopping = threading.Event()
        self.stopped_at = None

    def run(self):
        number = 0
        due = time.monotonic()
        while not self.stopping.is_set():
            now = time.monotonic()
            if now >= due:
                number += 1
                message = event.ClientMessage(
                    window=self.window, client_type=self.protocols,
                    data=(32, [self.ping, number, self.window.id, 0, 0]))
                self.window.send_event(message)
                self.connection.flush()
                self.sent[number] = now
                due += 0.05
            select.select([self.connection.fileno()], [], [], max(0.0, due - time.monotonic()))
            while self.connection.pending_events():
                answer = self.connection.next_event()
                if (answer.type == X.ClientMessage and answer.client_type == self.protocols
                        and answer.data[1][0] == self.ping):
                    self.answered.setdefault(answer.data[1][1], time.monotonic())
        self.stopped_at = time.monotonic()

    def stop(self):
        """Stops pinging; the longest a ping waited, counting one still
        unanswered as waiting until now."""
        self.stopping.set()
        self.join()
        self.connection.close()
        return max(self.answered.get(number, self.stopped_at) - sent
                   for number, sent in self.sent.items())


class BellCounter:
    """Counts the bells rung on the X server, as XKB reports them to any
    client that asks: through libX11, as python3-xlib has no XKB."""

    USE_CORE_KEYBOARD = 0x0100
    BELL_NOTIFY = 8
    BELL_NOTIFY_MASK = 1 << 8

    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
        x11.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong,
                                        ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        opcode, error = ctypes.c_int(), ctypes.c_int()
        event, major, minor = ctypes.c_int(), ctypes.c_int(1), ctypes.c_int(0)
        if not self.display or not x11.XkbQueryExtension(
                self.display, ctypes.byref(opcode), ctypes.byref(event), ctypes.byref(error),
                ctypes.byref(major), ctypes.byref(minor)):
            raise AssertionError("the X server has no XKB to tell of bells")
        self.event = event.value
        x11.XkbSelectEvents(self.display, self.USE_CORE_KEYBOARD, self.BELL_NOTIFY_MASK,
                            self.BELL_NOTIFY_MASK)
        self.rung()

    def rung(self):
        """The bells rung since the last call."""
        self.x11.XSync(self.display, 0)
        bells = 0
        happened = ctypes.create_string_buffer(192)  # an XEvent
        while self.x11.XPending(self.display) > 0:
            self.x11.XNextEvent(self.display, happened)
            # XkbAnyEvent: its type at 0, its xkb_type after type, serial,
            # send_event, display and time (at 40 on a 64-bit machine).
            kind = int.from_bytes(happened.raw[0:4], sys.byteorder)
            offset = 5 * ctypes.sizeof(ctypes.c_void_p)
            xkb_type = int.from_bytes(happened.raw[offset:offset + 4], sys.byteorder)
            if kind == self.event and xkb_type == self.BELL_NOTIFY:
                bells += 1
        return bells

    def close(self):
        self.x11.XCloseDisplay(self.display)


class StuckOwnerTest(unittest.TestCase):
    program = None  # set by run_tests()

    def setUp(self):
        self.session = DesktopSession()
        self.owners = []
        try:
            self.connection = display.Display()
            self.root = self.connection.screen().root
            self.session.start_program(self.program, "xcb")
            self.window = self.connection.create_resource_object(
                "window", self.session.program_window())
        except BaseException:
            self.session.end()
            raise

    def tearDown(self):
        for owner in self.owners:
            owner.kill()
            owner.wait()
            if hasattr(owner, "listener"):
                owner.listener.join(10)  # it ends with the owner's output
            owner.stdout.close()
        self.connection.close()
        self.session.end()

    # The program's window ---------------------------------------------------

    def field_point(self, field):
        origin = self.window.translate_coords(self.root, 0, 0)
        x, y = field_point(field)
        return -origin.x + x, -origin.y + y

    def popup_menus(self):
        """The program's mapped popups (its menus): windows of its own that
        no window manager would frame."""
        pid_atom = self.connection.intern_atom("_NET_WM_PID")
        found = []
        for child in self.root.query_tree().children:
            try:
                pid = child.get_full_property(pid_atom, Xatom.CARDINAL)
                attributes = child.get_attributes()
            except Exception:  # a window going away meanwhile
                continue
            if (pid is not None and pid.value[0] == self.session.program.pid
                    and attributes.map_state == X.IsViewable and attributes.override_redirect):
                found.append(child)
        return found

    def click_field(self, field, button=1):
        x, y = self.field_point(field)
        xdotool("mousemove", str(x), str(y), "click", str(button))

    def field_text(self, field):
        """The field's text, copied by the program: the test's own window
        owns the clipboard first, and the copy is known by the program
        taking it over."""
        clipboard = self.connection.intern_atom("CLIPBOARD")
        utf8 = self.connection.intern_atom("UTF8_STRING")
        answer_property = self.connection.intern_atom("FIELD_TEXT")
        mine = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        mine.set_selection_owner(clipboard, X.CurrentTime)
        self.connection.sync()
        self.click_field(field)
        xdotool("key", "ctrl+a", "ctrl+c")
        wait_for(lambda: self.connection.get_selection_owner(clipboard) != mine, 20,
                 "the program to copy")
        mine.convert_selection(clipboard, utf8, answer_property, X.CurrentTime)
        self.connection.flush()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            select.select([self.connection.fileno()], [], [], 0.1)
            while self.connection.pending_events():
                answer = self.connection.next_event()
                if answer.type == X.SelectionNotify and answer.requestor == mine:
                    value = mine.get_full_property(answer_property, X.AnyPropertyType)
                    mine.destroy()
                    return None if value is None else bytes(value.value).decode()
        raise AssertionError("the program did not answer for its copy")

    def field_text_becomes(self, field, expected, timeout=10):
        """The field's text once it is `expected`, or as it is after
        `timeout` seconds: a paste lands when its owner has answered."""
        deadline = time.monotonic() + timeout
        while True:
            text = self.field_text(field)
            if text == expected or time.monotonic() > deadline:
                return text
            time.sleep(0.2)

    def close_and_check_exit(self):
        """Closes the window as a user does; the program must exit 0."""
        self.assertEqual(self.session.close_program(), 0,
                         "the program's exit status once its window was closed")

    # The owners -------------------------------------------------------------

    def owner(self, selection, behaviour, *options):
        process = subprocess.Popen([sys.executable, OWNER, selection, behaviour] + list(options),
                                   stdout=subprocess.PIPE, text=True)
        self.owners.append(process)
        self.assertEqual(process.stdout.readline().strip(), "owned")
        # What it says from now on, line by line, as it comes.
        process.said = queue.Queue()

        def listen():
            for said in process.stdout:
                process.said.put(said.strip())

        process.listener = threading.Thread(target=listen, daemon=True)
        process.listener.start()
        return process

    def owner_says(self, process, line, timeout=20):
        """Waits until the owner says `line` ("sent": it has sent its text).
        Reading the field copies it, which takes the clipboard from the
        owner: a paste still to ask the owner would ask the test instead."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                said = process.said.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError("the owner never said " + line) from None
            if said == line:
                return

    # The check --------------------------------------------------------------

    def frozen_while(self, action, wait):
        """How long, at most, the window kept a ping waiting while `action`
        ran and for `wait` seconds after."""
        pinger = Pinger(self.window.id)
        pinger.start()
        time.sleep(0.3)  # the window answers before the action
        action()
        time.sleep(wait)
        frozen = pinger.stop()
        print("longest wait for a ping's answer: %.2f s" % frozen, file=sys.stderr)
        return frozen

    def paste_from_stuck_owner(self, selection, behaviour, paste, *options):
        """Starts the field at "4", pastes from an owner that never delivers,
        types 5 and 6 at once, and waits past the owner's timeout."""
        self.click_field(0)
        xdotool("key", "ctrl+a", "4")
        self.owner(selection, behaviour, *options)

        def act():
            paste()
            xdotool("key", "5", "6")

        frozen = self.frozen_while(act, OWNER_TIMEOUT + 1.5)
        self.assertLess(frozen, FROZEN_AT_MOST, "the window froze for %.2f s" % frozen)
        for owner in self.owners:
            owner.kill()
        self.assertEqual(self.field_text(0), "456", "typing meanwhile applies, in order")
        self.close_and_check_exit()

    def test_ctrl_v_with_a_hung_owner(self):
        self.paste_from_stuck_owner("clipboard", "never", lambda: xdotool("key", "ctrl+v"))

    def test_ctrl_v_twice_with_a_hung_owner(self):
        # The second paste is refused while the first waits.
        self.paste_from_stuck_owner("clipboard", "never",
                                    lambda: xdotool("key", "ctrl+v", "ctrl+v"))

    def test_shift_insert_with_a_hung_owner(self):
        self.paste_from_stuck_owner("clipboard", "never",
                                    lambda: xdotool("key", "shift+Insert"))

    def test_middle_click_with_a_hung_primary_owner(self):
        self.paste_from_stuck_owner("primary", "never", lambda: self.click_field(0, button=2))

    def paste_from_the_menu(self):
        self.click_field(0, button=3)
        wait_for(self.popup_menus, 5, "the field's menu")
        xdotool("key", "p")  # its Paste entry, &Paste
        wait_for(lambda: not self.popup_menus(), 5, "the menu to close")

    def test_menu_paste_with_a_hung_owner(self):
        self.paste_from_stuck_owner("clipboard", "never", self.paste_from_the_menu)

    def test_ctrl_v_with_an_owner_that_offers_but_never_sends(self):
        self.paste_from_stuck_owner("clipboard", "targets", lambda: xdotool("key", "ctrl+v"))

    def test_ctrl_v_with_a_transfer_in_parts_that_stalls(self):
        self.paste_from_stuck_owner("clipboard", "stall", lambda: xdotool("key", "ctrl+v"),
                                    "--parts", "8")

    def test_menu_opens_at_once_with_a_hung_owner(self):
        self.click_field(0)
        self.owner("clipboard", "never")
        opened = []

        def open_menu():
            started = time.monotonic()
            self.click_field(0, button=3)
            wait_for(self.popup_menus, 10, "the field's menu")
            opened.append(time.monotonic() - started)

        frozen = self.frozen_while(open_menu, 1.0)
        self.assertLess(frozen, FROZEN_AT_MOST, "the window froze for %.2f s" % frozen)
        self.assertLess(opened[0], MENU_SHOWN_WITHIN, "the menu took %.2f s to open" % opened[0])
        xdotool("key", "Escape")
        wait_for(lambda: not self.popup_menus(), 10, "the menu to close")
        self.close_and_check_exit()

    def test_late_answers_are_pasted_where_the_cursor_then_is(self):
        # Each answer 1.5 s late: the formats, then the text. Typed meanwhile,
        # 5 lands first; the paste goes where the cursor is when it comes.
        for how, selection, paste in (
                ("Ctrl+V", "clipboard", lambda: xdotool("key", "ctrl+v")),
                ("middle button", "primary", lambda: self.click_field(0, button=2)),
                ("menu", "clipboard", self.paste_from_the_menu)):
            with self.subTest(how=how):
                self.click_field(0)
                xdotool("key", "ctrl+a", "4")
                owner = self.owner(selection, "late", "--delay", "1.5")

                def act():
                    paste()
                    xdotool("key", "End", "5")

                frozen = self.frozen_while(act, 2 * 1.5 + 1.5)
                self.assertLess(frozen, FROZEN_AT_MOST, "the window froze for %.2f s" % frozen)
                self.owner_says(owner, "sent")
                self.assertEqual(self.field_text_becomes(0, "4577"), "4577")
                owner.kill()
                owner.wait()
        self.close_and_check_exit()

    def test_text_formats_read_as_their_encodings(self):
        # (offered formats, bytes sent, owner refusing TARGETS, the field's text)
        rows = [
            ("UTF8_STRING", "5²".encode(), False, "5²"),
            ("STRING", "5²".encode("latin-1"), False, "5²"),
            ("STRING,UTF8_STRING", "5²".encode(), False, "5²"),  # UTF-8 is preferred
            ("text/plain;charset=utf-8", "5²".encode(), False, "5²"),
            ("UTF8_STRING,STRING", "5²".encode(), True, "5²"),  # no TARGETS: UTF-8 asked
            ("STRING", "5²".encode("latin-1"), True, "5²"),  # no TARGETS, no UTF-8: STRING
            ("UTF8_STRING", b"5\0", False, "5"),  # a C string's end is dropped
            ("UTF8_STRING", "\ufeff5".encode(), False, "5"),  # and a byte-order mark
            ("TARGETS", b"5", False, "1"),  # no text on offer: nothing pasted
        ]
        # What the owner says last of each paste.
        last = {"TARGETS": "answered TARGETS"}
        self.click_field(0)
        for offer, sent, no_targets, expected in rows:
            with self.subTest(offer=offer, sent=sent, no_targets=no_targets):
                options = ["--offer", offer, "--text", sent.hex()]
                owner = self.owner("clipboard", "serve", *options + (["--no-targets"]
                                                                     if no_targets else []))
                xdotool("key", "ctrl+a", "1", "ctrl+a", "ctrl+v")
                self.owner_says(owner, last.get(offer, "sent"))
                self.assertEqual(self.field_text_becomes(0, expected), expected)
                owner.kill()
                owner.wait()
        self.close_and_check_exit()

    def test_owners_that_break_the_protocol_give_their_text_or_a_beep(self):
        # (what the owner does, its behaviour and options, the field's text,
        # the bells rung). The field starts at 1, all of it selected.
        rows = [
            ("notifies each answer twice", ["serve", "--text", "3536", "--notify-twice"],
             "56", 0),
            ("refuses TARGETS twice, then answers",
             ["serve", "--text", "3536", "--no-targets", "--notify-twice"], "56", 0),
            ("makes up new values between parts",
             ["parts", "--part", "35", "--part", "36", "--made-up-new-values", "--delay", "0"],
             "56", 0),
            ("sends parts of two types",
             ["parts", "--part", "c3a9:UTF8_STRING", "--part", "35:STRING", "--delay", "0"],
             "1", 1),
        ]
        bells = BellCounter()
        try:
            self.click_field(0)
            for what, (behaviour, *options), expected, rung in rows:
                with self.subTest(owner=what):
                    owner = self.owner("clipboard", behaviour, *options)
                    bells.rung()
                    xdotool("key", "ctrl+a", "1", "ctrl+a", "ctrl+v")
                    self.owner_says(owner, "sent")
                    heard = 0
                    deadline = time.monotonic() + 10
                    while heard < rung and time.monotonic() < deadline:
                        heard += bells.rung()
                        time.sleep(0.05)
                    self.assertEqual(heard, rung, "bells of the paste")
                    self.assertEqual(self.field_text_becomes(0, expected), expected)
                    # Reading the field rang nothing, nor did the paste more.
                    self.assertEqual(bells.rung(), 0, "bells after the paste")
                    owner.kill()
                    owner.wait()
        finally:
            bells.close()
        self.close_and_check_exit()


if __name__ == "__main__":
    sys.exit(run_tests(StuckOwnerTest, __file__))
