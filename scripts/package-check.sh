#!/usr/bin/env bash
# Builds the Debian package of fivecharts (cpack -G DEB in a Release build in
# build-pkg-deb/) and checks what it holds without installing it: unpacks it
# into a temporary folder, runs lintian (any error or warning fails) and the
# desktop entry and AppStream validators, checks that the files a desktop
# package needs are there, that the binary is hardened, and starts the
# unpacked program (under Xvfb when there is no display), closes its window
# "Дивелан" and expects exit code 0.
#
# Only on a throwaway machine (CI=true) or when asked
# (FIVECHARTS_PACKAGE_INSTALL=1) does it also install the package with apt,
# check the installed program the same way and remove the package again.
# Installs whatever it needs first. Exits non-zero, saying what failed, on
# any failure; a second run rebuilds only what changed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

package_build_dir="$repo_root/build-pkg-deb"
close_window="$package_build_dir/tools/close_window"
app_id=io.github.fivecharts.FiveCharts
expected_files=(
    usr/bin/fivecharts
    "usr/share/applications/$app_id.desktop"
    "usr/share/icons/hicolor/32x32/apps/$app_id.png"
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "usr/share/metainfo/$app_id.metainfo.xml"
    usr/share/man/man1/fivecharts.1.gz
    usr/share/doc/fivecharts/copyright
    usr/share/doc/fivecharts/changelog.gz
)

fail() {
    echo "package-check: FAILED: $*" >&2
    exit 1
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Ends the program after a failed check, so that no window is left behind.
stop_program() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Starts the program $1, finds its window, checks the title, closes it as a
# window manager would and checks the exit code. Needs DISPLAY.
check_window() {
    local program=$1
    # Cyrillic window titles need a UTF-8 locale to reach the X server intact.
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    local runtime
    runtime=$(mktemp -d)
    export XDG_RUNTIME_DIR="$runtime"
    "$program" &
    local pid=$!
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || true
    if [ -z "$window" ]; then
        stop_program "$pid"
        fail "$program showed no window within 30 s"
    fi
    local title
    title=$(xdotool getwindowname "$window")
    if [ "$title" != "Дивелан" ]; then
        stop_program "$pid"
        fail "the window's title is '$title', not 'Дивелан'"
    fi
    "$close_window" "$window" || {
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
        fail "$program is still running 10 s after its window was closed"
    fi
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$program exited with $status after its window was closed"
    rm -rf "$runtime"
    echo "package-check: $program opened the window 'Дивелан' and closed it; exit code 0"
}

# The window part alone, under the X server the caller started.
if [ "${1:-}" = "--check-window" ]; then
    check_window "$2"
    exit 0
fi

run_window_check() {
    if [ -n "${DISPLAY:-}" ]; then
        bash "${BASH_SOURCE[0]}" --check-window "$1" || exit 1
    else
        xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
            bash "${BASH_SOURCE[0]}" --check-window "$1" || exit 1
    fi
}

package_installed() {
    dpkg-query -W -f='${Status}' fivecharts 2>/dev/null | grep -q 'install ok installed'
}

# Takes the package off the machine again, if it is there.
remove_package() {
    if package_installed; then
        DEBIAN_FRONTEND=noninteractive as_root apt-get purge -y -qq -o DPkg::Lock::Timeout=300 \
            fivecharts
    fi
}

# True when the gzip file $1 was made with -9n: no file name and no time in
# its header, and the maximum-compression flag, so that the same text always
# gives the same bytes.
made_with_gzip_9n() {
    [ "$(head -c 9 "$1" | od -An -tx1 | tr -d ' \n')" = "1f8b08000000000002" ]
}

ensure_packages "${build_packages[@]}" "${package_check_packages[@]}"

if [ ! -f "$package_build_dir/CMakeCache.txt" ]; then
    cmake -S "$repo_root" -B "$package_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF || fail "configuring $package_build_dir"
fi
cmake --build "$package_build_dir" || fail "building in $package_build_dir"
[ -x "$close_window" ] || fail "no $close_window (are the XCB headers, libxcb1-dev, installed?)"
rm -f "$package_build_dir"/fivecharts_*.deb
(cd "$package_build_dir" && cpack -G DEB) || fail "cpack -G DEB"
debs=("$package_build_dir"/fivecharts_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no fivecharts_*.deb in $package_build_dir"
deb=${debs[0]}
echo "package-check: built $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpacked="$work/root"
dpkg-deb -c "$deb" || fail "dpkg-deb -c $deb"
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x $deb"
dpkg-deb -e "$deb" "$work/control" || fail "dpkg-deb -e $deb"

# Errors and warnings fail; information and pedantic notes are shown.
lintian --fail-on error,warning --display-info --pedantic "$deb" 2> >(grep -v 'root privileges' >&2) ||
    fail "lintian reports errors or warnings on $deb"
echo "package-check: lintian reports no errors or warnings"

for file in "${expected_files[@]}"; do
    [ -f "$unpacked/$file" ] || fail "the package holds no /$file"
done
[ -x "$unpacked/usr/bin/fivecharts" ] || fail "/usr/bin/fivecharts is not executable"
for file in usr/share/man/man1/fivecharts.1.gz usr/share/doc/fivecharts/changelog.gz; do
    made_with_gzip_9n "$unpacked/$file" || fail "/$file is not compressed with gzip -9n"
done
# Made-up addresses and hosts have no place in a package.
if grep -rlF '.example' "$unpacked" "$work/control"; then
    fail "the package names a .example address or host (in the files above; a build folder" \
        "configured before may still hold an old default: remove $package_build_dir)"
fi

# The copyright file is machine-readable and carries the licence in LICENSE.
copyright="$unpacked/usr/share/doc/fivecharts/copyright"
[ "$(head -n 1 "$copyright")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "/usr/share/doc/fivecharts/copyright is not in the machine-readable format"
diff <(sed -n '/^Permission/,$p' "$repo_root/LICENSE") \
    <(sed -n '/^License: Expat$/,$p' "$copyright" | sed -n '/^ Permission/,$p' |
        sed 's/^ //; s/^\.$//') ||
    fail "the licence in /usr/share/doc/fivecharts/copyright is not the one in LICENSE"
# The changelog's latest entry is this package's version.
zcat "$unpacked/usr/share/doc/fivecharts/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
package_version=$(dpkg-deb -f "$deb" Version)
[ "$changelog_version" = "$package_version" ] ||
    fail "the changelog's latest entry is $changelog_version, the package is $package_version"

desktop-file-validate "$unpacked/usr/share/applications/$app_id.desktop" ||
    fail "desktop-file-validate $app_id.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli validate --no-net $app_id.metainfo.xml"
echo "package-check: the package's files are there and its desktop entry and metainfo are valid"

# Hardening: PIE, stack protector, relro and bind-now, as hardening-check
# sees them in the binary. Its fortify test fails wherever every checkable
# call has a size known only at run time, as here, so the compile commands
# are checked for -D_FORTIFY_SOURCE=2 instead.
hardening-check --nofortify --nocfprotection "$unpacked/usr/bin/fivecharts" ||
    fail "/usr/bin/fivecharts lacks some of Debian's hardening"
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong; do
    if grep '"command"' "$package_build_dir/compile_commands.json" | grep -v -q -e "$flag"; then
        fail "some files of the package build are compiled without $flag"
    fi
done

# The package's program, unpacked: it needs nothing from the package but its
# own binary.
run_window_check "$unpacked/usr/bin/fivecharts"

if [ "${CI:-}" = "true" ] || [ "${FIVECHARTS_PACKAGE_INSTALL:-}" = "1" ]; then
    # Removed again however the check ends.
    trap 'remove_package >/dev/null || true; rm -rf "$work"' EXIT
    # --reinstall: the version stays the same from build to build. Another
    # apt on the machine is waited for.
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout=300 --reinstall "$deb" || fail "apt-get install $deb"
    for file in "${expected_files[@]}"; do
        [ -f "/$file" ] || fail "the installed package put no /$file"
    done
    run_window_check /usr/bin/fivecharts
    remove_package || fail "apt-get purge fivecharts"
    ! package_installed || fail "fivecharts is still installed after apt-get purge"
    echo "package-check: installed with apt, started, closed and removed again"
elif package_installed; then
    echo "package-check: note: fivecharts is installed on this machine, not by this check" \
        "(apt-get remove fivecharts removes it)"
fi
echo "package-check: passed"
