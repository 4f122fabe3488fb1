# Shared by scripts/run.sh and scripts/test.sh: installing what is missing and
# configuring the build. Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$repo_root/build"

# The Debian packages that debian/control names in FIELD (Build-Depends,
# Depends), without versions and substitutions: with `check` those marked
# <!nocheck> (the test suite's), with `build` the others. Alternatives, where
# a package was renamed between Debian releases ("libweston-14-dev |
# libweston-10-dev"), come out as one word, "libweston-14-dev|libweston-10-dev":
# ensure_packages installs the first that this machine's apt has.
control_packages() {
    local field=$1 which=$2
    awk -v field="$field" '
        /^[^ #]/ { in_field = (index($0, field ":") == 1); sub("^" field ":", "") }
        in_field && !/^#/ { print }' "$repo_root/debian/control" |
        tr ',' '\n' | while read -r entry; do
            local name="" alternative
            while read -r alternative; do
                alternative=${alternative%% *}
                name+=${name:+|}$alternative
            done < <(sed 's/<[^>]*>//g; s/([^)]*)//g' <<<"$entry" | tr '|' '\n' | sed 's/^ *//; /^ *$/d')
            case "$name" in "" | debhelper-compat | '${'*) continue ;; esac
            if [[ "$entry" == *'<!nocheck>'* ]]; then
                [ "$which" = check ] && echo "$name"
            else
                [ "$which" = build ] && echo "$name"
            fi
        done
}

# What building and running the program needs from Debian: the compiler,
# dpkg-buildflags (dpkg-dev) for the release's hardening flags,
# debian/control's build dependencies and the packages the program depends
# on.
mapfile -t build_packages < <(echo g++; echo dpkg-dev; control_packages Build-Depends build
    control_packages Depends build)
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
# validators, man and groff for the manual page, autopkgtest with what
# debian/tests/control asks for, and git, which lists the files the package is
# built from.
package_check_packages=(dpkg-dev debhelper build-essential lintian devscripts
    desktop-file-utils appstream man-db autopkgtest python3 python3-xlib xauth xvfb git)

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# The packages of the arguments that are not installed; of alternatives
# ("a|b"), none of which is installed, the whole word.
missing_packages() {
    local package alternative found
    for package in "$@"; do
        found=false
        for alternative in ${package//|/ }; do
            if installed "$alternative"; then found=true; break; fi
        done
        "$found" || printf '%s\n' "$package"
    done
}

# The first of the alternatives "a|b" that apt has a candidate for: the name
# the release this machine runs gives the package.
first_available() {
    local alternative
    for alternative in ${1//|/ }; do
        # (grep reads all of it: with -q, apt-cache could end on SIGPIPE.)
        if apt-cache policy "$alternative" 2>/dev/null | grep '^  Candidate: [^(]' >/dev/null; then
            echo "$alternative"
            return 0
        fi
    done
    echo "None of the packages $1 is known to apt on this machine." >&2
    return 1
}

# Installs the packages that are not there yet, as root or through sudo.
ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "These Debian packages are missing and I can neither install them as root nor" >&2
            echo "through sudo: ${missing[*]//|/ or }" >&2
            echo "Install them with apt-get (of \"a or b\", the one your Debian release has) and" >&2
            echo "run this again." >&2
            exit 1
        fi
    fi
    "${sudo[@]}" apt-get update -qq
    local i
    for i in "${!missing[@]}"; do
        if [[ "${missing[$i]}" == *'|'* ]]; then
            missing[$i]=$(first_available "${missing[$i]}") || exit 1
        fi
    done
    echo "Installing: ${missing[*]}"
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
