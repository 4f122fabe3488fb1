#!/usr/bin/env bash
# Runs one test program on an X server of its own: a private Xvfb at 96 dpi,
# started on the first free display number and ended with the test. Every test
# so has its own focus, clipboard and selection, and tests can run side by
# side without a display, under xvfb-run or on a desktop alike, and never
# touch the desktop's windows. FIVECHARTS_TEST_DISPLAY=inherit runs the test on
# $DISPLAY instead (to watch it); the test's own timing then depends on that
# display.
set -u
if [ "${FIVECHARTS_TEST_DISPLAY:-}" = inherit ] && [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "with_display.sh: Xvfb is not installed (Debian package xvfb)" >&2
    exit 1
fi

# -displayfd picks a free display and tells its number once it accepts
# clients, so there is no race between tests starting at the same time.
# -noreset: by default an X server resets when its last client leaves, and a
# client that connects during the reset is turned away ("could not connect to
# display"). A test's clients come and go (xdotool, libatspi's look at the
# root window, the program itself), so one of them leaving just as the next
# connects would fail that one.
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 1280x1024x24 -dpi 96 2>/dev/null; }
xvfb_pid=$XVFB_PID
# Up to 60 s: on a machine whose every core is busy the start takes a while.
if ! read -r -t 60 number <&"${XVFB[0]}" || [ -z "$number" ]; then
    echo "with_display.sh: Xvfb did not start" >&2
    kill "$xvfb_pid" 2>/dev/null
    exit 1
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit "$status"
