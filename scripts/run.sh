#!/usr/bin/env bash
# Builds fivecharts and opens its window. On a fresh Debian 12 machine it
# first installs whatever is missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${build_packages[@]}"
# The tests are left to scripts/test.sh; a build folder it made keeps them.
if [ -f "$build_dir/CMakeCache.txt" ]; then configure; else configure -DBUILD_TESTING=OFF; fi
cmake --build "$build_dir" --target fivecharts

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built $build_dir/app/fivecharts, but there is no display to open its window on." >&2
    echo "Run this from a desktop session (or set DISPLAY)." >&2
    exit 1
fi
exec "$build_dir/app/fivecharts"
