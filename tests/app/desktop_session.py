"""A private desktop session for the end-to-end tests that need more than an
X server: a D-Bus session bus with the accessibility bus on it, a Wayland
compositor (weston), and the program started into them.

Everything is started by the test and ended with it. The program is ended as
a user ends it, by closing its window (close_program()), and its exit status
is the test's to check: in a sanitizer build that is when the leak checker
runs. The test process makes itself the subreaper of all it starts, so that a
helper one of the daemons starts on its own (at-spi2-registryd, weston's shell
client) stays its descendant even when its parent exits first; end() stops
what was started and fails if anything of it is still running afterwards.

Only Debian's packages are used: dbus, at-spi2-core, python3-pyatspi, weston,
xdotool (xdotool(), the user's input); and the build's own helpers, whose
paths the test's environment gives: program_window and close_window (tools/),
the window's layout (window_layout(), written by tools/print_window_layout),
and weston's close module (tests/app/weston_close_module.cpp).
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# How long the program may take to show its window or to end once asked, and
# a daemon to start: a sanitizer build on a machine whose every core is busy
# takes a while. A wait ends as soon as what it waits for is there.
PROGRAM_TIMEOUT = 60
# What has weston's close module (tests/app/weston_close_module.cpp) close
# the windows: a real-time signal, as weston ends itself on SIGUSR2 and others.
CLOSE_SIGNAL = signal.SIGRTMIN + 1
# The title of the program's window, by which the accessibility registry
# tells it from a message box of the program's.
WINDOW_TITLE = "Дивелан"


def helper(variable):
    """The path of one of the build's helpers, from the test's environment
    (tests/app/CMakeLists.txt sets it)."""
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        raise RuntimeError("%s does not name the build's helper (%r)" % (variable, path))
    return path


def window_layout():
    """The window's designed layout, as ui/window_layout.h has it: a dict of
    "window" and "button" ([x, y, width, height]) and "fields" (five of
    those)."""
    import json
    with open(helper("FIVECHARTS_WINDOW_LAYOUT")) as layout:
        return json.load(layout)


def field_point(field):
    """A point of field `field` (0 to 4) in the window's client area where a
    click lands in its text: the field's height halved, 30 pixels in from its
    left, clear of its step buttons at the right."""
    x, y, _, height = window_layout()["fields"][field]
    return x + 30, y + height // 2


def wait_for(condition, timeout, what):
    """Polls condition() until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError("gave up waiting for " + what)
        time.sleep(0.05)


def xdotool(*arguments, environment=None):
    """Real X input and what xdotool prints for it (its standard output), on
    the test's X server or the one `environment` names; fails, with what
    xdotool said, when xdotool does."""
    answer = subprocess.run(["xdotool", *arguments], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=environment, timeout=30)
    if answer.returncode != 0:
        raise AssertionError("xdotool %s failed (%d): %s"
                             % (" ".join(arguments), answer.returncode, answer.stderr.strip()))
    return answer.stdout


def children(accessible):
    """An AT-SPI object's children, in order."""
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def find(accessible, predicate):
    """The first object under accessible, depth first, that predicate accepts."""
    for child in children(accessible):
        if predicate(child):
            return child
        found = find(child, predicate)
        if found is not None:
            return found
    return None


def main_window(app):
    """The program's window among the windows of the program's AT-SPI
    application (application())."""
    return next(window for window in children(app) if window.name == WINDOW_TITLE)


def children_of(pid):
    """The live processes whose parent is pid, as {pid: command line}."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[1]) != pid or fields[0] == "Z":
                continue
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace")
        except (OSError, IndexError, ValueError):
            continue  # gone in the meantime
        found[int(entry)] = command.strip()
    return found


def reap():
    """Collects every child that has exited, so none stays a zombie."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def locale_environment(name):
    """The variables that make a session's programs speak and write in
    locale `name` ("C.UTF-8", "ru_RU.UTF-8"). The C library translates only
    in a locale it can load: any but C.UTF-8 comes from the build's own
    folder of compiled locales (FIVECHARTS_TEST_LOCALES, made with localedef
    by tests/app/CMakeLists.txt) through LOCPATH, so that none need be
    installed on the machine."""
    environment = {"LANG": name, "LC_ALL": name}
    if name != "C.UTF-8":
        folder = os.environ.get("FIVECHARTS_TEST_LOCALES")
        if not folder or not os.path.isdir(os.path.join(folder, name)):
            raise RuntimeError("FIVECHARTS_TEST_LOCALES (%r) holds no compiled locale %s"
                               % (folder, name))
        environment["LOCPATH"] = folder
    return environment


class DesktopSession:
    def __init__(self, locale="C.UTF-8"):
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.folder = tempfile.mkdtemp(prefix="fivecharts-session-")
        os.chmod(self.folder, 0o700)
        self.started = []  # (name, Popen), ended in reverse order
        # A runtime and configuration folder of the session's own: the bus
        # sockets, weston's socket and anything a daemon writes stay in it.
        self.environment = dict(
            os.environ,
            XDG_RUNTIME_DIR=self.folder,
            XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
            XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
            XDG_DATA_HOME=os.path.join(self.folder, "data"),
            XDG_STATE_HOME=os.path.join(self.folder, "state"),
            # The launcher stores the accessibility switch through GSettings;
            # in memory it ends with the session.
            GSETTINGS_BACKEND="memory",
        )
        # Gettext would prefer the caller's LANGUAGE to the locale's own.
        for name in ("WAYLAND_DISPLAY", "LANGUAGE", "LOCPATH"):
            self.environment.pop(name, None)
        self.environment.update(locale_environment(locale))
        self.wayland_display = None

    def _start(self, name, command, environment, **options):
        # Should the test itself be killed (a timeout, a broken pipe), what it
        # started is told to end too instead of living on.
        def end_with_the_test():
            ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)

        process = subprocess.Popen(command, env=environment, preexec_fn=end_with_the_test,
                                   **options)
        self.started.append((name, process))
        return process

    def start_daemon(self, name, command, **options):
        """Any other program of the session (a window manager, a screen
        reader), in the session's environment; ended by end() with the rest."""
        return self._start(name, command, self.environment, **options)

    # The buses ------------------------------------------------------------

    def start_buses(self):
        """A session bus and the accessibility bus on it, with accessibility
        switched on as a screen reader switches it on. Must come before
        pyatspi is imported: it finds the buses through this process's
        environment."""
        address = "unix:path=" + os.path.join(self.folder, "bus")
        bus = self._start(
            "session bus",
            ["dbus-daemon", "--session", "--nofork", "--nosyslog", "--address=" + address,
             "--print-address"],
            self.environment, stdout=subprocess.PIPE, text=True)
        address = bus.stdout.readline().strip()
        bus.stdout.close()
        if not address:
            raise RuntimeError("dbus-daemon gave no address")
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["XDG_RUNTIME_DIR"] = self.folder
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

        # Without a display, so it leaves no property on the X server's root
        # window: clients find it through the session bus.
        launcher_environment = dict(self.environment)
        launcher_environment.pop("DISPLAY", None)
        self._start("accessibility bus launcher", [AT_SPI_BUS_LAUNCHER, "--launch-immediately"],
                    launcher_environment)

        from gi.repository import Gio, GLib
        connection = Gio.DBusConnection.new_for_address_sync(
            address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

        def launcher_owns_its_name():
            reply = connection.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                Gio.DBusCallFlags.NONE, 5000, None)
            return reply.unpack()[0]

        wait_for(launcher_owns_its_name, PROGRAM_TIMEOUT, "the accessibility bus")
        # What Orca does on start: applications then expose their widgets.
        connection.call_sync(
            "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
            GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                   GLib.Variant("b", True))),
            None, Gio.DBusCallFlags.NONE, 5000, None)
        connection.close_sync(None)

    # Weston ---------------------------------------------------------------

    def start_weston(self, backend, width=1200, height=1000):
        """Weston with its desktop shell on the given backend ("headless" or
        "x11", the latter a window at the top left of the test's X server),
        drawing with pixman so that screenshots show what clients drew. The
        default size leaves a strip of the X screen around weston's window on
        a 1280 x 1024 screen: the pointer can rest there and come in as it
        does on a desktop."""
        self.weston_size = (width, height)
        config = os.path.join(self.folder, "weston.ini")
        with open(config, "w") as ini:
            # A plain background, so that a window stands out on it; no panel.
            ini.write("[core]\nidle-time=0\nrequire-input=false\n"
                      "[shell]\nbackground-color=0xff204a87\npanel-position=none\nlocking=false\n")
        self.wayland_display = "wayland-fivecharts"
        self._start(
            "weston",
            ["weston", "--config=" + config, "--backend=%s-backend.so" % backend,
             "--socket=" + self.wayland_display, "--width=%d" % width, "--height=%d" % height,
             "--use-pixman", "--idle-time=0",
             # Lets weston-screenshooter take its shots.
             "--debug",
             # The compositor's close of a window, on CLOSE_SIGNAL (close_program()).
             "--modules=" + helper("FIVECHARTS_WESTON_CLOSE_MODULE")],
            self.environment)
        socket = os.path.join(self.folder, self.wayland_display)
        wait_for(lambda: os.path.exists(socket), PROGRAM_TIMEOUT, "weston's socket")

    def screenshot(self, path):
        """What weston shows on its output, as a PNG file at path."""
        shots = os.path.join(self.folder, "shots")
        os.makedirs(shots, exist_ok=True)
        for old in os.listdir(shots):
            os.remove(os.path.join(shots, old))
        subprocess.run(["weston-screenshooter"], cwd=shots, check=True, timeout=30,
                       env=dict(self.environment, WAYLAND_DISPLAY=self.wayland_display))
        taken = os.listdir(shots)
        if len(taken) != 1:
            raise RuntimeError("weston-screenshooter saved %r" % taken)
        shutil.move(os.path.join(shots, taken[0]), path)

    # The program ----------------------------------------------------------

    def start_program(self, executable, platform):
        """The program on "xcb" (the test's X server) or "wayland" (weston)."""
        environment = dict(self.environment, QT_QPA_PLATFORM=platform)
        if platform == "wayland":
            environment["WAYLAND_DISPLAY"] = self.wayland_display
            environment.pop("DISPLAY", None)
        self.platform = platform
        self.program = self._start("fivecharts", [executable], environment)
        return self.program

    def program_window(self, timeout=PROGRAM_TIMEOUT):
        """The X id of the program's window on the test's X server (platform
        "xcb"), once it is mapped and viewable: found by the program's pid,
        so that no other window is taken for it. When it does not show in
        time, or the program ends first, says what the display held."""
        answer = subprocess.run(
            [helper("FIVECHARTS_PROGRAM_WINDOW"), str(self.program.pid), str(timeout)],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if answer.returncode != 0:
            ended = self.program.poll()
            raise AssertionError(
                "the program's window did not show (%s): %s"
                % ("the program is running" if ended is None else "the program ended with %d"
                   % ended, answer.stderr.strip()))
        return int(answer.stdout)

    def application(self, title=WINDOW_TITLE, timeout=PROGRAM_TIMEOUT):
        """The program as the accessibility registry lists it, once its window is there."""
        import pyatspi
        seen = []

        def find():
            if self.program.poll() is not None:
                raise RuntimeError("the program ended with %d" % self.program.returncode)
            desktop = pyatspi.Registry.getDesktop(0)
            seen.clear()
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                try:
                    if app is None:
                        continue
                    windows = [window.name for window in app]
                    seen.append("%s (pid %d): %r" % (app.name, app.get_process_id(), windows))
                    if app.get_process_id() == self.program.pid and title in windows:
                        return app
                except Exception:  # an application going away meanwhile
                    continue
            return None

        try:
            return wait_for(find, timeout, "the program on the accessibility bus")
        except TimeoutError:
            raise AssertionError(
                "the program (pid %d) did not show its window %r on the accessibility bus in "
                "%d s; the registry listed: %s"
                % (self.program.pid, title, timeout, "; ".join(seen) or "nothing")) from None

    def close_program(self, timeout=PROGRAM_TIMEOUT):
        """Ends the program as a user does and gives its exit status. On X11
        its window gets the request a window manager's close button sends;
        on Wayland weston asks the program's window to close, as the
        compositor's own close does (its close module, on CLOSE_SIGNAL): the
        headless backend has no seat for a user's click. Fails when the
        program had ended before or does not end in time."""
        if self.program.poll() is not None:
            raise AssertionError("the program had ended with %d before its window was closed"
                                 % self.program.returncode)
        if self.platform == "wayland":
            weston = next(process for name, process in self.started if name == "weston")
            weston.send_signal(CLOSE_SIGNAL)
        else:
            subprocess.run([helper("FIVECHARTS_CLOSE_WINDOW"), str(self.program_window())],
                           check=True, timeout=30)
        return self.wait_for_exit(timeout)

    def wait_for_exit(self, timeout=PROGRAM_TIMEOUT):
        """The program's exit status, once it has ended; fails when it is
        still running after timeout seconds."""
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program was still running %d s after its window was asked "
                                 "to close" % timeout) from None

    # The end --------------------------------------------------------------

    def end(self):
        """Stops everything the session started, newest first, and checks that
        nothing of it is left running. Returns the program's exit status, or
        None if the program had to be stopped (it is, when a test failed
        before it could close the program's window)."""
        status = None
        for name, process in reversed(self.started):
            if name == "fivecharts" and process.poll() is not None:
                status = process.returncode
                continue
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        # Helpers the daemons started end once their bus or compositor is gone.
        try:
            wait_for(lambda: not children_of(os.getpid()), 10, "the session's helpers to end")
        except TimeoutError:
            pass
        left = children_of(os.getpid())
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        time.sleep(0.1)
        reap()
        shutil.rmtree(self.folder, ignore_errors=True)
        if left:
            raise AssertionError("left running: " + "; ".join(left.values()))
        return status


def run_tests(cases, script):
    """The command line of a test script of one or more cases (unittest's
    TestCase classes), as CTest calls it: `script --list` names its tests,
    each as `Case.test_name entry`, the entry being the test's name after
    the case's `variant` and a dot where the case has one; `script PROGRAM
    NAME` runs that one test on PROGRAM (the path is put on each case's
    program); `script PROGRAM [NAME...]` runs each named test, or all, in a
    process of its own. Returns the exit status."""
    if isinstance(cases, type):
        cases = [cases]
    names = {}
    for case in cases:
        variant = getattr(case, "variant", None)
        for test in unittest.defaultTestLoader.loadTestsFromTestCase(case):
            method = test.id().rsplit(".", 1)[1]
            names["%s.%s" % (case.__name__, method)] = (variant + "." if variant else "") + method
    if sys.argv[1:] == ["--list"]:
        print("\n".join("%s %s" % item for item in names.items()))
        return 0
    for case in cases:
        case.program = sys.argv[1]
    wanted = sys.argv[2:]
    if len(wanted) != 1:
        # libatspi keeps to the first accessibility bus a process meets: every
        # test runs in a process and session of its own.
        failed = [name for name in wanted or names
                  if subprocess.call([sys.executable, script, sys.argv[1], name]) != 0]
        print("failed: " + ", ".join(failed) if failed else "all passed")
        return 1 if failed else 0
    warnings.simplefilter("ignore", DeprecationWarning)
    warnings.simplefilter("ignore", ImportWarning)
    result = unittest.main(argv=[sys.argv[0]] + wanted, verbosity=2, exit=False).result
    return 0 if result.wasSuccessful() else 1
