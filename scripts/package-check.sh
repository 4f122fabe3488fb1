#!/usr/bin/env bash
# Builds the Debian package of fivecharts, installs it on this machine and
# checks the installed program: /usr/bin/fivecharts opens its window
# "Дивелан" (under Xvfb when there is no display) and exits with 0 when the
# window is closed, and the installed desktop entry and AppStream metainfo
# pass their validators. Installs whatever it needs first. Exits non-zero,
# saying what failed, on any failure; a second run rebuilds only what changed
# and installs the package afresh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

package_build_dir="$repo_root/build-pkg-deb"
app_id=io.github.fivecharts.FiveCharts
# What checking the installed package needs on top of building it.
check_packages=(dpkg-dev desktop-file-utils appstream xvfb xauth xdotool python3-xlib)

fail() {
    echo "package-check: FAILED: $*" >&2
    exit 1
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Closes a window the way a window manager's close button does: a
# WM_DELETE_WINDOW message (xdotool's windowclose destroys the window instead,
# and the program would never see a close). Debian's own Python, where
# python3-xlib is.
close_window() {
    /usr/bin/python3 - "$1" <<'EOF'
import sys
from Xlib import X, display
from Xlib.protocol import event

d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1]))
protocols = d.intern_atom("WM_PROTOCOLS")
delete = d.intern_atom("WM_DELETE_WINDOW")
window.send_event(event.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0])))
d.flush()
EOF
}

# Ends the program after a failed check, so that no window is left behind.
stop_program() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Starts the installed program, finds its window, checks the title, closes it
# and checks the exit code. Needs DISPLAY.
check_window() {
    # Cyrillic window titles need a UTF-8 locale to reach the X server intact.
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    local runtime
    runtime=$(mktemp -d)
    export XDG_RUNTIME_DIR="$runtime"
    /usr/bin/fivecharts &
    local pid=$!
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || true
    if [ -z "$window" ]; then
        stop_program "$pid"
        fail "/usr/bin/fivecharts showed no window within 30 s"
    fi
    local title
    title=$(xdotool getwindowname "$window")
    if [ "$title" != "Дивелан" ]; then
        stop_program "$pid"
        fail "the window's title is '$title', not 'Дивелан'"
    fi
    close_window "$window" || {
        stop_program "$pid"
        fail "could not ask the window to close"
    }
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        stop_program "$pid"
        fail "/usr/bin/fivecharts is still running 10 s after its window was closed"
    fi
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "/usr/bin/fivecharts exited with $status after its window was closed"
    rm -rf "$runtime"
    echo "package-check: the window 'Дивелан' opened and closed; exit code 0"
}

# The window part alone, under the X server the first part started.
if [ "${1:-}" = "--check-window" ]; then
    check_window
    exit 0
fi

ensure_packages "${build_packages[@]}" "${check_packages[@]}"

if [ ! -f "$package_build_dir/CMakeCache.txt" ]; then
    cmake -S "$repo_root" -B "$package_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF || fail "configuring $package_build_dir"
fi
cmake --build "$package_build_dir" || fail "building in $package_build_dir"
rm -f "$package_build_dir"/fivecharts_*.deb
(cd "$package_build_dir" && cpack -G DEB) || fail "cpack -G DEB"
debs=("$package_build_dir"/fivecharts_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no fivecharts_*.deb in $package_build_dir"
deb=${debs[0]}
echo "package-check: built $deb"

# --reinstall: the version stays the same from build to build, and apt would
# otherwise keep the package a previous run installed.
DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --reinstall "$deb" ||
    fail "apt-get install $deb"
[ -x /usr/bin/fivecharts ] || fail "the package installed no /usr/bin/fivecharts"

desktop_entry=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
for file in "$desktop_entry" "$metainfo" \
    "/usr/share/icons/hicolor/32x32/apps/$app_id.png" \
    "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"; do
    [ -f "$file" ] || fail "the package installed no $file"
done
desktop-file-validate "$desktop_entry" || fail "desktop-file-validate $desktop_entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate --no-net $metainfo"
echo "package-check: the installed desktop entry and metainfo are valid"

if [ -n "${DISPLAY:-}" ]; then
    bash "${BASH_SOURCE[0]}" --check-window || exit 1
else
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" bash "${BASH_SOURCE[0]}" --check-window ||
        exit 1
fi
echo "package-check: passed"
