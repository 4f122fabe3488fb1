#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang++, with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a bounded time, by default
# 20 seconds (FUZZ_SECONDS overrides it), all at once. Each starts from a copy
# of its seed corpus in fuzz/corpus/, made in a temporary folder, so the tree
# is left as it was. Any crash, hang, sanitizer report or failed check fails
# the run; the input that caused it is kept in build-fuzz/artifacts/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# libFuzzer and the sanitizer runtimes come with clang's runtime package.
ensure_packages "${build_packages[@]}" libgtest-dev clang libclang-rt-14-dev
fuzz_dir="$repo_root/build-fuzz"
targets=(fuzz_number_text fuzz_figures fuzz_canvas)
# Configured each time, so a folder made with other settings is brought in line.
cmake -S "$repo_root" -B "$fuzz_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DFIVECHARTS_FUZZ=ON >/dev/null
cmake --build "$fuzz_dir" --target "${targets[@]}"

seconds="${FUZZ_SECONDS:-20}"
artifacts="$fuzz_dir/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The canvas target draws offscreen; it needs no display.
export QT_QPA_PLATFORM=offscreen

pids=()
for target in "${targets[@]}"; do
    mkdir "$work/$target"
    cp "$repo_root/fuzz/corpus/$target/"* "$work/$target/"
    (cd "$work" && exec "$fuzz_dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$work/$target") \
        >"$work/$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
        echo "$target: ${executions:-?} executions in ${seconds} s, no failure"
    else
        status=1
        echo "$target: FAILED" >&2
        tail -n 60 "$work/$target.log" >&2
        grep -h 'Test unit written to' "$work/$target.log" >&2 || true
    fi
done
exit "$status"
