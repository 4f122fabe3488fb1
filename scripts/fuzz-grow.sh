#!/usr/bin/env bash
# Grows the fuzz targets' corpora in fuzz/grown/, so that the short run of
# the test command (scripts/fuzz-check.sh) starts where long runs ended.
#
#   bash scripts/fuzz-grow.sh [minutes per target, default 10] [target ...]
#
# Each target (all of them by default, all at once) runs for that long from its
# seeds (fuzz/corpus/<target>/) and its grown corpus (fuzz/grown/<target>/),
# with FUZZ_JOBS processes of its own (default 1). What the runs found is then
# merged with libFuzzer's -merge=1 into a minimised set: the smallest inputs
# that reach every feature the seeds do not already reach. That set replaces
# fuzz/grown/<target>/; the seeds stay as they are. The coverage before and
# after is printed. A crash, hang or failed check stops that target with its
# input in build-fuzz/artifacts/, and its grown corpus is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fuzz-targets.sh"

minutes=${1:-10}
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${fuzz_targets[@]}")
jobs=${FUZZ_JOBS:-1}
seconds=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')
# libFuzzer's -jobs runs even a single job as a child with a log of its own.
parallel=()
[ "$jobs" -le 1 ] || parallel=(-jobs="$jobs" -workers="$jobs")
artifacts="$fuzz_dir/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one target and merges what it found; its report goes to $work/<target>.report.
grow() {
    local target=$1 binary="$fuzz_dir/fuzz/$1"
    local seeds="$repo_root/fuzz/corpus/$1" grown="$repo_root/fuzz/grown/$1"
    local found="$work/$target/found" merged="$work/$target/merged"
    mkdir -p "$found" "$merged" "$grown"
    local before
    before=$(fuzz_coverage "$target" "$seeds" "$grown")
    # New inputs go to the first folder; the others are only read.
    if ! (cd "$work/$target" && "$binary" -max_total_time="$seconds" -timeout=10 \
        "${parallel[@]}" -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" "$found" "$seeds" "$grown" \
        >"$work/$target/run.log" 2>&1); then
        echo "$target: FAILED, grown corpus left as it was"
        tail -n 60 "$work/$target/run.log" "$work/$target"/fuzz-*.log 2>/dev/null || true
        return 1
    fi
    # The merge keeps what is in its first folder and adds, smallest first,
    # the inputs that reach features not reached yet: starting from the
    # seeds, it adds only what they miss.
    cp "$seeds"/* "$merged/"
    "$binary" -merge=1 "$merged" "$grown" "$found" >"$work/$target/merge.log" 2>&1
    (cd "$seeds" && find . -maxdepth 1 -type f -printf '%f\0') |
        (cd "$merged" && xargs -0 rm -f)
    find "$grown" -maxdepth 1 -type f -delete
    find "$merged" -maxdepth 1 -type f -exec cp -t "$grown" {} +
    local after files bytes
    after=$(fuzz_coverage "$target" "$seeds" "$grown")
    files=$(find "$grown" -maxdepth 1 -type f | wc -l)
    bytes=$(du -cb "$grown"/* 2>/dev/null | tail -n 1 | cut -f1)
    echo "$target: ${minutes} min x $jobs; seeds and grown corpus before: $before;" \
        "after: $after; grown corpus $files files, ${bytes:-0} bytes"
}

pids=()
for target in "${targets[@]}"; do
    mkdir -p "$work/$target"
    grow "$target" >"$work/$target.report" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$work/${targets[$i]}.report"
done
exit "$status"
