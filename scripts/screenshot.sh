#!/usr/bin/env bash
# Makes docs/screenshot.png: the real window after a press with the values
# 10, 20, 30, 40 and 50, typed and clicked with real X input (xdotool) and
# grabbed from the X server. Runs on an Xvfb of its own (96 dpi, no window
# manager), so the picture is the same on every machine. Builds the program
# and the grabber first where needed (in build/, or in FIVECHARTS_BUILD_DIR).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build_dir=${FIVECHARTS_BUILD_DIR:-$build_dir}
output="$repo_root/docs/screenshot.png"

fail() {
    echo "screenshot: FAILED: $*" >&2
    exit 1
}

# The window's client area on the screen: without a window manager it is the
# whole window, at the place its layout gives it.
client_x=199
client_y=103
client_width=560
client_height=455

# Clicks at a point of the client area.
click() {
    xdotool mousemove --sync $((client_x + $1)) $((client_y + $2)) click 1
}

take_screenshot() {
    # Cyrillic window titles need a UTF-8 locale to reach the X server intact.
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    local runtime
    runtime=$(mktemp -d)
    export XDG_RUNTIME_DIR="$runtime"
    "$build_dir/app/fivecharts" &
    local pid=$!
    # Should a step fail, the program goes with the script.
    # shellcheck disable=SC2064 # the pid is meant to be fixed now
    trap "kill $pid 2>/dev/null || true; rm -rf '$runtime'" EXIT
    # The program's own window, by its pid, once it is viewable.
    local window
    window=$("$build_dir/tools/program_window" "$pid" 60) ||
        fail "the window did not show within 60 s"

    # The five fields, 24 pixels apart from y = 8, 22 high, from x = 464.
    local values=(10 20 30 40 50) i
    for i in 0 1 2 3 4; do
        click 490 $((19 + 24 * i))
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 20 "${values[i]}"
        xdotool key Tab
    done
    # The button "Построить".
    click 504 148
    # Let the press and the repaint through before grabbing.
    sleep 1
    "$build_dir/tools/screen_grab" "$output" "$client_x" "$client_y" \
        "$client_width" "$client_height" || fail "screen_grab"
    echo "screenshot: wrote $output"

    # Ended as a user ends it, by closing the window.
    "$build_dir/tools/close_window" "$window" || fail "could not ask the window to close"
    local status=0
    wait "$pid" || status=$?
    trap "rm -rf '$runtime'" EXIT
    [ "$status" -eq 0 ] || fail "the program exited with $status after its window was closed"
}

if [ "${1:-}" = "--inside-xvfb" ]; then
    take_screenshot
    exit 0
fi

ensure_packages "${build_packages[@]}" "${test_packages[@]}"
# The grabber (tools/) needs the XCB headers of the test packages.
configure
cmake --build "$build_dir" --target fivecharts screen_grab program_window close_window
mkdir -p "$(dirname "$output")"
# -noreset: the server would reset whenever its last client left (one of the
# xdotool runs, say) and turn away a client connecting meanwhile.
xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset" bash "${BASH_SOURCE[0]}" --inside-xvfb
