#!/usr/bin/env bash
# Start-up of the program against a bare Qt 6 window of the same controls
# (bench/startup_baseline.cpp), each started in turn under an X server of this
# script's own (xvfb-run). For every start it takes the realtime clock just
# before exec; the probe in the started program notes the clock at its
# window's first paint and its peak resident memory (VmHWM) then, and quits.
# /usr/bin/time -v gives the peak of the whole run besides. Reports the
# medians of each side and their ratios against the targets: first paint
# within 1.05 times the baseline's, peak memory within 2 MB of it. Every
# start's time is kept in startup-starts.txt in the build folder.
#
# A third probe, the bare window with the program's kind of field (a
# QPlainTextEdit with two QToolButtons) in place of each QLineEdit, is started
# in the same rounds: the program's ratio against it is what the program's
# own code costs, the Qt controls set aside.
#
#   [STARTUP_LOCALE=<locale, default C.UTF-8>] bash bench/startup.sh \
#       [build folder, default build-bench] [starts per side, default 15]
#
# The probes are built in that folder (configured with
# -DFIVECHARTS_BUILD_BENCHMARKS=ON; bench/run.sh does it all).
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(realpath -m "${1:-$repo_root/build-bench}")
runs=${2:-15}
warmups=2

if [ "${3:-}" != "--under-xvfb" ]; then
    cmake --build "$build_dir" --target startup_program startup_baseline \
        startup_baseline_multiline >/dev/null
    # -noreset: each probe is the server's only client, and a server that
    # reset as one left would turn away the next one connecting meanwhile.
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset" \
        bash "${BASH_SOURCE[0]}" "$build_dir" "$runs" --under-xvfb
fi

# As the tests run: a UTF-8 locale, no session bus, a runtime folder of our own.
# STARTUP_LOCALE=ru_RU.UTF-8 starts every side in a Russian user's locale, in
# which the program loads Qt's translation.
locale=${STARTUP_LOCALE:-C.UTF-8}
{ export LANG=$locale LC_ALL=$locale QT_QPA_PLATFORM=xcb; } 2>/dev/null
export DBUS_SESSION_BUS_ADDRESS=disabled:
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
work=$(mktemp -d)
trap 'rm -rf "$work" "$XDG_RUNTIME_DIR"' EXIT

declare -A probes=(
    [program]="$build_dir/bench/startup_program"
    [baseline]="$build_dir/bench/startup_baseline"
    [multiline]="$build_dir/bench/startup_baseline_multiline"
)
sides=(program baseline multiline)

# One start: prints "<ms from exec to first paint> <VmHWM kB> <max RSS kB>".
start_once() {
    local probe=$1 out exec_us paint_ns vmhwm maxrss
    # The shell notes the clock and then becomes the probe (same process).
    # What the probe says on standard error is passed on, but for the shell's
    # warning of a locale the C library lacks (Qt reads it all the same).
    out=$(/usr/bin/time -v -o "$work/time" \
        bash -c 'printf "exec_us=%s\n" "${EPOCHREALTIME/./}"; exec "$0"' "$probe" 2>"$work/stderr")
    grep -v 'warning: setlocale: ' "$work/stderr" >&2 || true
    exec_us=$(sed -n 's/^exec_us=//p' <<<"$out")
    paint_ns=$(sed -n 's/.*first_paint_ns=\([0-9]*\).*/\1/p' <<<"$out")
    vmhwm=$(sed -n 's/.*vmhwm_kb=\([0-9-]*\).*/\1/p' <<<"$out")
    maxrss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
    if [ -z "$paint_ns" ] || [ -z "$exec_us" ]; then
        echo "no first paint reported by $probe: $out" >&2
        exit 1
    fi
    awk -v e="$exec_us" -v p="$paint_ns" -v h="$vmhwm" -v m="$maxrss" \
        'BEGIN { printf "%.3f %d %d\n", (p / 1000 - e) / 1000, h, m }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The first and third quartiles, nearest rank.
quartiles() {
    sort -n | awk '{ v[NR] = $1 } END { q1 = int((NR + 3) / 4); q3 = int((3 * NR + 3) / 4); print v[q1], v[q3] }'
}

for ((i = 0; i < warmups; ++i)); do
    for side in "${sides[@]}"; do
        start_once "${probes[$side]}" >/dev/null
    done
done
for side in "${sides[@]}"; do
    : >"$work/$side"
done
for ((i = 0; i < runs; ++i)); do
    # The order turns round each time, so that every side starts in every
    # place as often.
    for ((k = 0; k < 3; ++k)); do
        side=${sides[(i + k) % 3]}
        start_once "${probes[$side]}" >>"$work/$side"
    done
done

column() { awk -v c="$2" '{ print $c }' "$work/$1" | median; }
# Start i of the program against start i of the other side, taken in the
# same round: steadier than the ratio of the medians when the machine drifts.
paired_ratios() {
    paste -d ' ' "$work/program" "$work/$1" | awk '{ print $1 / $4 }' >"$work/paired-$1"
    read -r q1 q3 < <(quartiles <"$work/paired-$1")
    echo "$(median <"$work/paired-$1") $q1 $q3"
}
read -r paired paired_q1 paired_q3 < <(paired_ratios baseline)
read -r multi_paired multi_q1 multi_q3 < <(paired_ratios multiline)
# Every start, for a closer look: program, baseline and multi-line ms.
paste -d ' ' "$work/program" "$work/baseline" "$work/multiline" |
    awk '{ print $1, $4, $7 }' >"$build_dir/startup-starts.txt"
p_ms=$(column program 1)
b_ms=$(column baseline 1)
m_ms=$(column multiline 1)
p_hwm=$(column program 2)
b_hwm=$(column baseline 2)
p_max=$(column program 3)
b_max=$(column baseline 3)

awk -v locale="$locale" -v runs="$runs" -v warmups="$warmups" -v pm="$p_ms" -v bm="$b_ms" -v ph="$p_hwm" -v bh="$b_hwm" \
    -v px="$p_max" -v bx="$b_max" -v paired="$paired" -v q1="$paired_q1" -v q3="$paired_q3" \
    -v mm="$m_ms" -v mp="$multi_paired" -v mq1="$multi_q1" -v mq3="$multi_q3" 'BEGIN {
    ratio = pm / bm
    extra = (ph - bh) / 1024
    printf "Start-up under Xvfb in %s, median of %d starts per side (after %d warm-up starts)\n", locale, runs, warmups
    printf "  exec to first paint:  program %.1f ms, baseline %.1f ms, ratio %.3f (target <= 1.05): %s\n",
           pm, bm, ratio, ratio <= 1.05 ? "met" : "MISSED"
    # Single starts scatter widely on a shared machine; the median of N of
    # them is uncertain by about 0.93 IQR / sqrt(N) (its standard error for
    # a spread like a normal one).
    printf "  (median of the %d paired ratios: %.3f, quartiles %.3f to %.3f, so about +-%.3f)\n",
           runs, paired, q1, q3, 0.93 * (q3 - q1) / sqrt(runs)
    printf "  the code of the program alone, against the window with fields of the same controls:\n"
    printf "    multi-line baseline %.1f ms, ratio %.3f, median of the paired ratios %.3f (+-%.3f)\n",
           mm, pm / mm, mp, 0.93 * (mq3 - mq1) / sqrt(runs)
    printf "  VmHWM at first paint: program %.1f MB, baseline %.1f MB, ratio %.3f, +%.2f MB (target <= +2 MB): %s\n",
           ph / 1024, bh / 1024, ph / bh, extra, extra <= 2 ? "met" : "MISSED"
    printf "  max RSS of the run (/usr/bin/time -v): program %.1f MB, baseline %.1f MB, +%.2f MB\n",
           px / 1024, bx / 1024, (px - bx) / 1024
}'
