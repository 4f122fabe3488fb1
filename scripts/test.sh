#!/usr/bin/env bash
# Builds fivecharts and runs every test with ctest; the window tests run under
# Xvfb when there is no display. On a fresh Debian 12 machine it first
# installs whatever is missing. A second run installs and rebuilds nothing
# that is already there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${build_packages[@]}" "${test_packages[@]}"
configure -DBUILD_TESTING=ON
cmake --build "$build_dir"

# Cyrillic window titles need a UTF-8 locale to reach the X server intact.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The tests need no session bus (and Qt's attempt to reach one leaks under
# the sanitizers), nor a user's runtime folder.
export DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
jobs=$(nproc)
if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
else
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
        ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
fi

# The Debian package: built, installed on this machine and started.
bash "$repo_root/scripts/package-check.sh"
