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

# The window's designed layout, as the program takes it (written at build
# time by tools/print_window_layout).
layout_json="$build_dir/tools/window_layout.json"

# One rectangle of the layout as "x y width height": `layout window`,
# `layout button`, `layout fields 2`.
layout() {
    python3 -c 'import json, sys
rect = json.load(open(sys.argv[1]))[sys.argv[2]]
print(*(rect[int(sys.argv[3])] if len(sys.argv) > 3 else rect))' "$layout_json" "$@" ||
        fail "no $* in $layout_json"
}

# Clicks at a point of the client area.
click() {
    xdotool mousemove --sync $((client_x + $1)) $((client_y + $2)) click 1
}

take_screenshot() {
    # Cyrillic window titles need a UTF-8 locale to reach the X server intact.
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    # The window's client area on the screen: without a window manager it is
    # the whole window, at the place its layout gives it.
    read -r client_x client_y client_width client_height < <(layout window)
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

    # Each field clicked in its text, 30 pixels in from its left and clear of
    # its step buttons, as the end-to-end tests click it.
    local values=(10 20 30 40 50) i x y width height
    for i in 0 1 2 3 4; do
        read -r x y width height < <(layout fields "$i")
        click $((x + 30)) $((y + height / 2))
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 20 "${values[i]}"
        xdotool key Tab
    done
    # The button "Построить", in its middle.
    read -r x y width height < <(layout button)
    click $((x + width / 2)) $((y + height / 2))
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
cmake --build "$build_dir" --target fivecharts screen_grab program_window close_window \
    fivecharts_window_layout_json
mkdir -p "$(dirname "$output")"
# -noreset: the server would reset whenever its last client left (one of the
# xdotool runs, say) and turn away a client connecting meanwhile.
xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset" bash "${BASH_SOURCE[0]}" --inside-xvfb
