#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (the "sanitize" preset) and runs the whole test suite there; any
# report fails the run. The sanitizer options are part of the tests' own
# environment (tests/CMakeLists.txt). Run again, it rebuilds only what changed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${build_packages[@]}" "${test_packages[@]}"
asan_dir="$repo_root/build-asan"
if [ ! -f "$asan_dir/CMakeCache.txt" ]; then
    (cd "$repo_root" && cmake --preset sanitize)
fi
cmake --build "$asan_dir"
ctest --test-dir "$asan_dir" --output-on-failure -j "$(nproc)" \
    --output-junit "$asan_dir/test-results.xml"
