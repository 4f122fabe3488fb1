#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (the "sanitize" preset) and runs the whole test suite there; any
# report fails the run. The window tests run under Xvfb when there is no
# display. Run again, it rebuilds only what changed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${build_packages[@]}" "${test_packages[@]}"
asan_dir="$repo_root/build-asan"
if [ ! -f "$asan_dir/CMakeCache.txt" ]; then
    (cd "$repo_root" && cmake --preset sanitize)
fi
cmake --build "$asan_dir"

# Every report ends the process with an error. The suppressions cover only
# allocations that system libraries hold until exit; our own code is never
# exempt. Exported rather than set per test, so the programs the end-to-end
# tests start inherit them too.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$repo_root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# As in scripts/test.sh: a UTF-8 locale for the Cyrillic window titles, no
# session bus, a runtime folder of our own.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
jobs=$(nproc)
if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$asan_dir" --output-on-failure -j "$jobs"
else
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
        ctest --test-dir "$asan_dir" --output-on-failure -j "$jobs"
fi
