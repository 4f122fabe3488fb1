#!/usr/bin/python3
"""What a blind user hears: the program under Orca itself, Debian's screen
reader, speaking through speech-dispatcher and espeak-ng into a null audio
device, on the test's X server with Openbox managing the window.

Everything Orca speaks appears in its debug log as a `SPEECH OUTPUT:` line.
Orca writes the log through Python's buffered file, so the test hands it a
pseudo-terminal as the file: on a terminal the lines come as they are
written, and the test reads what Orca said after each step as it happens.
The user's side is real X input with xdotool: keys typed into the focused
field, a click on the button, Orca's flat review keys; the window is closed
as its close button closes it.

What Orca says is checked as what it says of each object, its name, the word
for its role and its value, in whichever order the Orca at hand puts them,
and in the words of the session's locale, taken from the catalogues Orca and
Qt speak from (spoken_words.py): once in C, once in ru_RU.

Usage: test_screen_reader.py FIVECHARTS [ScreenReaderTest.test_name ...]
       test_screen_reader.py FIVECHARTS [RussianScreenReaderTest.test_name ...]
       test_screen_reader.py --list
"""

import itertools
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import tty
import unittest

# No compiled copy of the helper module in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (DesktopSession, children_of, find, main_window,  # noqa: E402
                             run_tests, wait_for, xdotool)
from spoken_words import Words  # noqa: E402

# A loaded machine makes Orca slow: these bound a wait, they are no measure.
SPEECH_TIMEOUT = 60
START_TIMEOUT = 60

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(?:[\[{]|$)")


def description(*values):
    """What the charts of five values say, with the shares the pie's 628
    lines give each (worked out by hand for the cases below)."""
    return "; ".join("Значение %d: %s — %s %% круга" % (i + 1, value, share)
                     for i, (value, share) in enumerate(values)) + "."


# 7, 1, 1, 1, 1: 399 of the 628 lines for the first value, 57 or 58 for the others.
SEVEN_AND_ONES = description(("7", "63,5"), ("1", "9,1"), ("1", "9,1"), ("1", "9,1"),
                             ("1", "9,2"))
# 20000 typed into the focused field is read as typed, out of range as it is.
# 627 lines for it, none for 2 to 4, the one left over for the last.
TWENTY_THOUSAND_AND_ONES = description(("20000", "99,8"), ("1", "0,0"), ("1", "0,0"),
                                       ("1", "0,0"), ("1", "0,2"))
# What the error box of a press whose sum is 0 says.
DIVISION_BY_ZERO = "Floating point division by zero."
# The roles whose words the tests hear, by their AT-SPI names.
ROLES = ("SPIN_BUTTON", "PUSH_BUTTON", "NOTIFICATION", "ALERT")


def _said(utterance):
    """An utterance or a part of one without the full stop Orca may end it with."""
    return utterance.strip().rstrip(".").rstrip()


class Phrase:
    """What Orca says of one object: its parts (name, role word, value) in
    any order, said in one utterance or in consecutive ones, separated by
    spaces, with or without a full stop at the end. A part may be a set of
    words, any of which will do."""

    def __init__(self, *parts):
        self.parts = [{_said(word) for word in ({part} if isinstance(part, str) else part)}
                      for part in parts]
        self._sayings = {" ".join(words) for order in itertools.permutations(self.parts)
                         for words in itertools.product(*order)}

    def ends(self, spoken, start):
        """Where the phrase ends (the index after its last utterance) when
        the utterances of `spoken` from `start` on say it; None if not."""
        for end in range(start + 1, min(start + len(self.parts), len(spoken)) + 1):
            if " ".join(_said(utterance) for utterance in spoken[start:end]) in self._sayings:
                return end
        return None

    def __repr__(self):
        return "Phrase(%s)" % ", ".join(
            repr(next(iter(part))) if len(part) == 1 else repr(sorted(part))
            for part in self.parts)


def heard(spoken, phrases):
    """Where `phrases` are first said one right after another in `spoken`
    (the index after the last one's end), or None."""
    for start in range(len(spoken)):
        end = start
        for phrase in phrases:
            end = phrase.ends(spoken, end)
            if end is None:
                break
        else:
            return end
    return None


class OrcaLog:
    """Orca's debug log as it is written, line by line."""

    def __init__(self):
        self.lines = []
        self._lock = threading.Lock()
        self._master, self._terminal = os.openpty()
        # No line-ending translation: the lines arrive as Orca wrote them.
        tty.setraw(self._terminal)
        self.path = os.ttyname(self._terminal)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        pending = b""
        while True:
            try:
                data = os.read(self._master, 65536)
            except OSError:  # the terminal closed
                return
            if not data:
                return
            pending += data
            *complete, pending = pending.split(b"\n")
            with self._lock:
                self.lines.extend(line.decode(errors="replace") for line in complete)

    def close(self):
        os.close(self._terminal)
        os.close(self._master)

    def mark(self):
        """A place in the log: what comes after it is what a step caused."""
        with self._lock:
            return len(self.lines)

    def contains(self, text, since=0):
        with self._lock:
            return any(text in line for line in self.lines[since:])

    def idle(self, quiet=0.5):
        """Whether Orca has finished every event it took up (its log marks
        each one's start and end) and written nothing for `quiet` seconds."""
        with self._lock:
            count = len(self.lines)
            marks = [line for line in self.lines if line.startswith(("vvvvv PROCESS",
                                                                      "^^^^^ PROCESS"))]
        if marks and not marks[-1].startswith("^^^^^"):
            return False
        time.sleep(quiet)
        with self._lock:
            return len(self.lines) == count

    def spoken(self, since=0, until=None):
        """The utterances Orca spoke after `since` (and before `until`), in order."""
        with self._lock:
            lines = self.lines[since:until]
        return [match.group(1) for match in map(SPOKEN.search, lines) if match]


class ScreenReaderTest(unittest.TestCase):
    """The tests in the C locale: Orca's English."""
    locale = "C.UTF-8"
    # The tests' entries are app.test_screen_reader.<variant>.<test>.
    variant = None

    def setUp(self):
        self.session = DesktopSession(self.locale)
        self.log = OrcaLog()
        try:
            self.words = Words(self.session.environment, ROLES)
            self.start_desktop()
            self.session.start_program(self.program, "xcb")
            self.app = self.session.application(timeout=START_TIMEOUT)
            self.window = self.session.program_window(START_TIMEOUT)
            # Orca has met the window once it has spoken the focused field.
            self.wait_for_speech(self.field_phrase("1"), 0)
        except BaseException:
            self.end_session()
            raise

    def tearDown(self):
        self.end_session()

    # The desktop ----------------------------------------------------------

    def start_desktop(self):
        session = self.session
        environment = session.environment
        # A home of the session's own: libao reads its driver from ~/.libao,
        # and Orca and speech-dispatcher keep their settings under it.
        home = os.path.join(session.folder, "home")
        os.makedirs(home)
        environment["HOME"] = home
        with open(os.path.join(home, ".libao"), "w") as libao:
            libao.write("default_driver=null\n")
        config = os.path.join(session.folder, "speech-dispatcher")
        shutil.copytree("/etc/speech-dispatcher", config)
        with open(os.path.join(config, "speechd.conf"), "a") as conf:
            conf.write('\nAudioOutputMethod "libao"\n')
        socket = os.path.join(session.folder, "speechd.sock")
        # Orca's speech client finds the server here rather than starting one.
        environment["SPEECHD_ADDRESS"] = "unix_socket:" + socket

        session.start_buses()
        session.start_daemon("openbox", ["openbox"])
        wait_for(self.window_manager_runs, START_TIMEOUT, "openbox")
        self.speech = session.start_daemon(
            "speech-dispatcher",
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
             "--communication-method", "unix_socket", "--socket-path", socket,
             "--log-dir", session.folder])
        wait_for(lambda: os.path.exists(socket), START_TIMEOUT, "speech-dispatcher")
        # Orca refuses to start while another Orca of the same user runs
        # anywhere on the machine (it looks with pgrep): in a process
        # namespace of its own it sees only itself, so tests run side by side
        # and beside a desktop's own Orca. The user namespace lets any user
        # make one; the user stays who they are in it.
        self.orca_launcher = session.start_daemon(
            "orca", ["unshare", "--user", "--map-current-user", "--pid", "--fork",
                     "--mount-proc", "--kill-child=TERM",
                     "orca", "--debug-file=" + self.log.path])
        # Orca says so when it has started, and then waits for events.
        self.wait_for_speech(Phrase(self.words.start), 0)
        wait_for(self.log.idle, START_TIMEOUT, "Orca to settle")
        self.orca_pid = next(iter(children_of(self.orca_launcher.pid)))

    def window_manager_runs(self):
        found = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                               capture_output=True, text=True, env=self.session.environment)
        return "window id" in found.stdout

    def end_session(self):
        try:
            # What setUp got as far as starting is ended as a user ends it.
            program = getattr(self.session, "program", None)
            if (program is not None and program.poll() is None and hasattr(self, "window")
                    and hasattr(self, "orca_pid")):
                self.end_screen_reader_and_close_window()
        finally:
            self.session.end()
            # Orca's whole log, to see what it made of it all.
            folder = os.environ.get("FIVECHARTS_TEST_LOG_DIR")
            if folder:
                name = "test_screen_reader.%s%s.orca.log" % (
                    self.variant + "." if self.variant else "", self._testMethodName)
                with open(os.path.join(folder, name), "w") as copy:
                    copy.write("\n".join(self.log.lines) + "\n")
            self.log.close()

    def end_screen_reader_and_close_window(self):
        """Orca told to end as a desktop ends it, then the window asked to
        close as its close button asks it. The program, Orca and then
        speech-dispatcher must each end with status 0.

        Orca's Python handler of the signal runs only when Orca next runs
        Python: at the next event, or wherever it was waiting. Waiting for
        speech-dispatcher's answer, it would take the signal there, shut
        speech down and then wait for that answer for ever; so the signal
        goes once Orca has finished all it took up, and the closing window
        brings the events that have it handled. (A key would reach Orca
        halfway through its shutdown.)"""
        try:
            wait_for(self.log.idle, START_TIMEOUT, "Orca to finish what it took up")
        except TimeoutError:
            pass  # told to end regardless: a hang then shows as one
        os.kill(self.orca_pid, signal.SIGTERM)
        self.assertEqual(self.session.close_program(START_TIMEOUT), 0, "the program's status")
        try:
            status = self.orca_launcher.wait(START_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("Orca did not end when told to")
        self.assertEqual(status, 0, "Orca's status")
        self.speech.terminate()
        try:
            self.assertEqual(self.speech.wait(START_TIMEOUT), 0, "speech-dispatcher's status")
        except subprocess.TimeoutExpired:
            # Seen once in some hundred runs on a loaded machine: a fault of
            # speech-dispatcher's, not of what is tested here. The session's
            # end stops it and its speech module.
            print("speech-dispatcher did not end when told to; stopped", file=sys.stderr)
        self.assertTrue(self.log.contains("ORCA: Shutdown complete"))

    # The user's side ------------------------------------------------------

    def xdotool(self, *arguments):
        return xdotool(*arguments, environment=self.session.environment)

    def objects(self):
        """The window's fields and button through AT-SPI, by their names."""
        window = main_window(self.app)
        found = {"button": find(window, lambda a: a.name == "Построить")}
        for number in range(1, 6):
            found[number] = find(window, lambda a, n=number: a.name == "Значение %d" % n)
        return found

    def type_into_focused_field(self, text):
        """Replaces the first field's text by typing, as a user does, and
        waits until the field holds it."""
        field = self.objects()[1]
        self.xdotool("key", "ctrl+a", "BackSpace")
        self.xdotool("type", "--delay", "50", "--", text)
        wait_for(lambda: field.queryText().getText(0, -1) == text, SPEECH_TIMEOUT,
                 "the typed text")

    def click_button(self):
        """A real click in the middle of the button; returns the place in
        Orca's log where what the click caused starts."""
        import pyatspi
        extents = self.objects()["button"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        mark = self.log.mark()
        self.xdotool("mousemove", str(extents.x + extents.width // 2),
                     str(extents.y + extents.height // 2), "click", "1")
        return mark

    def key(self, name):
        mark = self.log.mark()
        self.xdotool("key", name)
        return mark

    # What Orca said -------------------------------------------------------

    def field_phrase(self, text):
        """What Orca says of the first field holding `text` as it gets the focus."""
        return Phrase("Значение 1", self.words.role("SPIN_BUTTON"), text)

    def charts_phrase(self, charts):
        """What Orca says of the charts' notification a press shows."""
        return Phrase(self.words.role("NOTIFICATION"), charts)

    def wait_for_speech(self, phrases, since):
        """Waits until Orca has spoken `phrases` (a Phrase, or a list of them
        said one right after another) after `since`; returns all it spoke
        from `since` up to and including them."""
        phrases = [phrases] if isinstance(phrases, Phrase) else phrases

        def said():
            spoken = self.log.spoken(since)
            end = heard(spoken, phrases)
            return spoken[:end] if end is not None else None
        try:
            return wait_for(said, SPEECH_TIMEOUT, "Orca to say %r" % (phrases,))
        except TimeoutError:
            self.fail("Orca never said %r; it said %r" % (phrases, self.log.spoken(since)))

    # The tests ------------------------------------------------------------

    def test_press_speaks_the_charts_and_the_field_keeps_the_focus(self):
        self.type_into_focused_field("7")
        after_press = self.click_button()
        self.wait_for_speech(self.charts_phrase(SEVEN_AND_ONES), after_press)

        # The same charts again are heard again: every press that draws is.
        again = self.click_button()
        self.wait_for_speech(self.charts_phrase(SEVEN_AND_ONES), again)

        # Still in the field, which a press reads as typed: 20000 is drawn
        # as 20000, not brought to 10000 as leaving the field would.
        self.type_into_focused_field("20000")
        third = self.click_button()
        self.wait_for_speech(self.charts_phrase(TWENTY_THOUSAND_AND_ONES), third)
        self.end_screen_reader_and_close_window()
        # Nothing the presses caused moved Orca to the button.
        self.assertFalse([phrase for phrase in self.log.spoken(after_press)
                          if "Построить" in phrase])

    def test_flat_review_reaches_the_charts(self):
        self.type_into_focused_field("7")
        self.wait_for_speech(self.charts_phrase(SEVEN_AND_ONES), self.click_button())
        # Whatever else the press has Orca say is said before the review.
        wait_for(self.log.idle, SPEECH_TIMEOUT, "Orca to finish what it took up")
        # Orca+KP_7 (Home, with NumLock off; KP_0 is the Orca key) takes flat
        # review to the window's top left: the charts, their top at the
        # pie's, left of the first field. Where the review starts differs
        # (Orca 43 on the focused field's line, the charts' the one above;
        # Orca 48, which clusters the charts and the first field into one
        # line, on the charts), the top left does not. Should Orca take
        # longer than Qt waits for it, the field gets a Home as well, which
        # changes nothing.
        mark = self.log.mark()
        self.xdotool("keydown", "KP_Insert", "key", "KP_Home", "keyup", "KP_Insert")
        self.wait_for_speech(Phrase(SEVEN_AND_ONES), mark)
        self.end_screen_reader_and_close_window()

    def test_failed_press_speaks_the_error_box_and_no_charts(self):
        # -4 and four 1s add up to 0: the press fails before drawing.
        self.type_into_focused_field("-4")
        after_press = self.click_button()
        # The box, its message and its button with the focus, in that order.
        self.wait_for_speech([Phrase(self.words.role("ALERT"), "fivecharts"),
                              Phrase(DIVISION_BY_ZERO),
                              Phrase(self.words.buttons["OK"], self.words.role("PUSH_BUTTON"))],
                             after_press)
        # The box gets Enter; the field has the focus back and the window goes on.
        self.wait_for_speech(self.field_phrase("-4"), self.key("Return"))
        self.type_into_focused_field("7")
        drawn = self.click_button()
        self.wait_for_speech(self.charts_phrase(SEVEN_AND_ONES), drawn)
        self.end_screen_reader_and_close_window()
        # The failed press itself drew nothing, and said no charts.
        self.assertFalse([phrase for phrase in self.log.spoken(after_press, drawn)
                          if "круга" in phrase])


class RussianScreenReaderTest(ScreenReaderTest):
    """The same in ru_RU, as a Russian desktop runs the program and Orca:
    Orca's Russian role words, and Qt's Russian words where the program
    loads Qt's catalogue."""
    locale = "ru_RU.UTF-8"
    variant = "ru_RU"


if __name__ == "__main__":
    sys.exit(run_tests([ScreenReaderTest, RussianScreenReaderTest], __file__))
