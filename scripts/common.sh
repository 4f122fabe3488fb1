# Shared by scripts/run.sh and scripts/test.sh: installing what is missing and
# configuring the build. Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$repo_root/build"

# What building and running the program needs from Debian.
build_packages=(cmake ninja-build g++ qt6-base-dev libxcb1-dev fonts-dejavu-core fonts-liberation)
# What the tests need on top: GoogleTest, an X server, real X input, a
# window manager and another program to own the clipboard (xclip); a session
# bus, the accessibility bus and pyatspi for the screen reader's view;
# weston, Qt's Wayland plugin and PIL for the Wayland test's screenshots, and
# libweston's headers (with pkg-config) for the test's module of weston's that
# closes the window on the headless backend;
# python3-xlib for X clients of the tests' own (a clipboard owner that never
# answers); Orca with speech-dispatcher and espeak-ng for what a screen reader says.
test_packages=(libgtest-dev libxcb1-dev xvfb xauth xdotool x11-utils xclip openbox
    dbus-daemon at-spi2-core python3-pyatspi weston libweston-10-dev pkg-config qt6-wayland
    python3-pil python3-xlib
    orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng)
# What the package check needs on top of building: dpkg-buildpackage with
# debhelper (dpkg-dev, debhelper, build-essential, fakeroot), lintian, hardening-check (devscripts), the
# desktop entry and AppStream validators, autopkgtest, and an X server with real X input
# and the XCB headers for the program that closes the window.
package_check_packages=(dpkg-dev debhelper build-essential fakeroot lintian devscripts
    desktop-file-utils appstream autopkgtest xvfb xauth xdotool libxcb1-dev)

missing_packages() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$package"
        fi
    done
}

# Installs the packages that are not there yet, as root or through sudo.
ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "These Debian packages are missing and I can neither install them as root nor" >&2
            echo "through sudo: ${missing[*]}" >&2
            echo "Install them (apt-get install ${missing[*]}) and run this again." >&2
            exit 1
        fi
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# Configures the build folder once; later calls only pass new settings on
# (which regenerates, but rebuilds nothing that is up to date).
configure() {
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    elif [ "$#" -gt 0 ]; then
        cmake -B "$build_dir" "$@" >/dev/null
    fi
}
