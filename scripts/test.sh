#!/usr/bin/env bash
# Builds fivecharts and runs every test: the ctest suite (the window tests
# under Xvfb when there is no display), the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a
# bounded time, and the Debian package installed and started. On a fresh
# Debian 12 machine it first installs whatever is missing; a second run
# installs and rebuilds nothing that is already there.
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

# Every ctest summary is kept, for the count at the end.
summaries=$(mktemp)
trap 'rm -f "$summaries"' EXIT

jobs=$(nproc)
if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" | tee -a "$summaries"
else
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
        ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" | tee -a "$summaries"
fi

# The whole suite again under the sanitizers.
bash "$repo_root/scripts/sanitize-check.sh" | tee -a "$summaries"
# The fuzz targets, 20 seconds each.
bash "$repo_root/scripts/fuzz-check.sh"
# The Debian package: built, installed on this machine and started.
bash "$repo_root/scripts/package-check.sh"

# Reaching this line means nothing failed (set -e): count what ran.
ran=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$summaries" |
    awk '{ total += $1 } END { print total + 0 }')
echo "tests: $ran passed, 0 failed"
