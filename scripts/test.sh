#!/usr/bin/env bash
# Builds fivecharts and runs every test: the ctest suite (each test on an X
# server of its own, so no display is needed), the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a
# bounded time, and the Debian package built and checked. On a fresh Debian 12
# machine it first installs whatever is missing; a second run installs and
# rebuilds nothing that is already there. Warnings are errors in CI.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${build_packages[@]}" "${test_packages[@]}"
werror=OFF
[ "${CI:-}" = true ] && werror=ON
configure -DBUILD_TESTING=ON -DFIVECHARTS_WERROR="$werror"
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" \
    --output-junit "$build_dir/test-results.xml"

# The whole suite again under the sanitizers.
bash "$repo_root/scripts/sanitize-check.sh"
# The fuzz targets, 20 seconds each.
bash "$repo_root/scripts/fuzz-check.sh"
# The Debian package: built, looked into and its program started.
bash "$repo_root/scripts/package-check.sh"
