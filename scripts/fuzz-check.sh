#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang++, with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a bounded time, by default
# 20 seconds (FUZZ_SECONDS overrides it), all at once. Each starts from a copy
# of its seeds in fuzz/corpus/ and of the corpus longer runs grew in
# fuzz/grown/ (scripts/fuzz-grow.sh), made in a temporary folder, so the tree
# is left as it was. Any crash, hang, sanitizer report or failed check fails
# the run; the input that caused it is kept in build-fuzz/artifacts/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

source "$(dirname "${BASH_SOURCE[0]}")/fuzz-targets.sh"
targets=("${fuzz_targets[@]}")

seconds="${FUZZ_SECONDS:-20}"
artifacts="$fuzz_dir/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pids=()
for target in "${targets[@]}"; do
    mkdir "$work/$target"
    # The seeds and what longer runs grew from them, so a short run starts
    # where those ended.
    cp "$repo_root/fuzz/corpus/$target/"* "$work/$target/"
    if [ -d "$repo_root/fuzz/grown/$target" ]; then
        find "$repo_root/fuzz/grown/$target" -maxdepth 1 -type f -exec cp -t "$work/$target/" {} +
    fi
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
        coverage=$(sed -n 's/^#[0-9]*.*DONE *cov: \([0-9]*\) ft: \([0-9]*\).*/\1 edges, \2 features/p' \
            "$work/$target.log" | tail -n 1)
        echo "$target: ${executions:-?} executions in ${seconds} s, ${coverage:-coverage ?}, no failure"
    else
        status=1
        echo "$target: FAILED" >&2
        tail -n 60 "$work/$target.log" >&2
        grep -h 'Test unit written to' "$work/$target.log" >&2 || true
    fi
done
exit "$status"
