# Shared by scripts/run.sh and scripts/test.sh: installing what is missing and
# configuring the build. Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$repo_root/build"

# The Debian packages that debian/control names in FIELD (Build-Depends,
# Depends), without versions and substitutions: with `check` those marked
# <!nocheck> (the test suite's), with `build` the others.
control_packages() {
    local field=$1 which=$2
    awk -v field="$field" '
        /^[^ #]/ { in_field = (index($0, field ":") == 1); sub("^" field ":", "") }
        in_field && !/^#/ { print }' "$repo_root/debian/control" |
        tr ',' '\n' | while read -r entry; do
            local name=${entry%% *}
            case "$name" in "" | debhelper-compat | '${'*) continue ;; esac
            if [[ "$entry" == *'<!nocheck>'* ]]; then
                [ "$which" = check ] && echo "$name"
            else
                [ "$which" = build ] && echo "$name"
            fi
        done
}

# What building and running the program needs from Debian: the compiler,
# debian/control's build dependencies and the packages the program depends
# on.
mapfile -t build_packages < <(echo g++; control_packages Build-Depends build; control_packages Depends build)
# What the tests need on top (debian/control's <!nocheck> build
# dependencies): GoogleTest, an X server, real X input, a window manager and
# another program to own the clipboard (xclip); a session bus, the
# accessibility bus and pyatspi for the screen reader's view; weston, Qt's
# Wayland plugin and PIL for the Wayland test's screenshots, and libweston's
# headers (with pkg-config) for the test's weston module that closes the
# window on the headless backend; python3-xlib for
# X clients of the tests' own; Orca with speech-dispatcher and espeak-ng for
# what a screen reader says.
mapfile -t test_packages < <(control_packages Build-Depends check)
# What the package check needs on top of building and testing:
# dpkg-buildpackage with debhelper (dpkg-dev, debhelper, build-essential),
# lintian, hardening-check (devscripts), the desktop entry and AppStream
# validators, man and groff for the manual page, and autopkgtest with what
# debian/tests/control asks for.
package_check_packages=(dpkg-dev debhelper build-essential lintian devscripts
    desktop-file-utils appstream man-db autopkgtest python3 python3-xlib xauth xvfb)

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
