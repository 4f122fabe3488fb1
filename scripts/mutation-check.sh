#!/usr/bin/env bash
# Applies small mutations of the field's and the selection read's code one
# at a time, rebuilds, runs the ctest entries that should catch each, and
# prints which survive. Not part of the test command: run it before changing
# those parts, and after, to see that their tests still catch what they did.
#
#   bash scripts/mutation-check.sh [list file] [name pattern]
#
# The list (scripts/mutations.list unless given) has one mutation a line,
# fields split by " | ": a name, the file, the ctest regex of the entries
# that should fail (or "bench: PROGRAM ARGUMENTS", a benchmark that fails on
# its limit), the text to find and the text it becomes. The text to
# find must occur exactly once in the file: it is matched by its text, not by
# its line, so the list keeps working while the code around it changes; one
# that no longer matches is reported as such, not as killed. Mutations named
# "equivalent:" are applied and reported too, but their survival is expected
# (the list says why). The build is build-mutation/ (MUTATION_BUILD overrides
# it), of a copy of the tree in its source/; every mutated file is put back
# as it was, also when the script is stopped. A mutation that makes a test
# hang is killed by ctest's timeout, MUTATION_TIMEOUT seconds (300).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

list=${1:-"$repo_root/scripts/mutations.list"}
only=${2:-}
build=${MUTATION_BUILD:-"$repo_root/build-mutation"}
jobs=${MUTATION_JOBS:-8}

# The mutations are made in a copy of the work tree's files (tracked and
# new, as they are now), so the tree itself is never changed; tar keeps the
# files' times, so a second run rebuilds only what changed since the first.
source_copy="$build/source"
mkdir -p "$source_copy"
(cd "$repo_root" && git ls-files -co --exclude-standard -z |
    tar --null -T - -cf - | tar -C "$source_copy" -xf -)
# Configured each time, so a folder made with other settings is brought in line.
cmake -S "$source_copy" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=ON -DFIVECHARTS_BUILD_BENCHMARKS=ON >/dev/null
echo "building the unmutated tree in $build"
cmake --build "$build" -j "$jobs" >/dev/null

saved=""
restore() {
    if [ -n "$saved" ]; then
        cp "$saved.orig" "$saved"
        rm -f "$saved.orig"
        saved=""
    fi
}
trap restore EXIT INT TERM

# Runs what should catch a mutation: the ctest entries matching a regex, or
# with "bench: PROGRAM ARGUMENTS" a benchmark of bench/, on an X server of
# its own, for what only a benchmark measures (memory handed back).
run_check() {
    local check=$1
    if [[ "$check" == bench:* ]]; then
        read -r -a command <<<"${check#bench:}"
        QT_QPA_PLATFORM=xcb timeout "${MUTATION_TIMEOUT:-300}" \
            "$source_copy/tests/with_display.sh" "$build/bench/${command[0]}" \
            "${command[@]:1}" >/dev/null 2>&1
    else
        ctest --test-dir "$build" -R "$check" -j "$jobs" --timeout "${MUTATION_TIMEOUT:-300}" \
            >/dev/null 2>&1
    fi
}

killed=0 survived=0 stale=0 expected=0
survivors=()
while IFS= read -r line; do
    case "$line" in '' | '#'*) continue ;; esac
    IFS=$'\x1f' read -r name file tests from to <<<"$(sed $'s/ | /\x1f/g' <<<"$line")"
    [ -z "$only" ] || [[ "$name" == *$only* ]] || continue
    path="$source_copy/$file"
    cp "$path" "$path.orig"
    saved=$path
    if ! python3 - "$path" "$from" "$to" <<'PY'
import sys
path, old, new = sys.argv[1:]
text = open(path, encoding="utf-8").read()
if text.count(old) != 1:
    sys.exit(1)
open(path, "w", encoding="utf-8").write(text.replace(old, new))
PY
    then
        echo "NO MATCH  $name ($file: the text is not there exactly once)"
        stale=$((stale + 1))
        restore
        continue
    fi
    if ! cmake --build "$build" -j "$jobs" >/dev/null 2>&1; then
        echo "KILLED    $name (does not build)"
        killed=$((killed + 1))
        restore
        continue
    fi
    if run_check "$tests"; then
        if [[ "$name" == equivalent:* ]]; then
            echo "EQUIVALENT $name (survives, as expected)"
            expected=$((expected + 1))
        else
            echo "SURVIVED  $name"
            survived=$((survived + 1))
            survivors+=("$name")
        fi
    else
        echo "KILLED    $name"
        killed=$((killed + 1))
    fi
    restore
done <"$list"
# Back to the unmutated build, so that the folder can be used as it is.
cmake --build "$build" -j "$jobs" >/dev/null
echo "$killed killed, $survived survived, $expected equivalent, $stale no longer match"
[ "$survived" -eq 0 ] && [ "$stale" -eq 0 ]
