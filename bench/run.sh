#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release, as the Debian package is
# built) and runs them all: the chart engine's own costs, the canvas against
# line-by-line QPainter drawing, a whole press on the real window and its
# breakdown (under Xvfb, then on the offscreen platform, then the drawing on
# a screen scaled by two), memory over 10,000 presses (press_memory), a long
# text in a field, the field's text widths over long lines, and the start-up
# against a bare Qt window (bench/startup.sh), in C.UTF-8 and in ru_RU.UTF-8. Installs what is missing first, as scripts/test.sh does.
# Each part is headed by the machine's load average at its start, since the
# figures depend on what else runs. Everything it prints is also kept in
# build-bench/bench-results.txt. press_memory's limit broken, or the start-up
# comparison failing to run, fails the run at its end (the other parts still run).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

ensure_packages "${build_packages[@]}" libbenchmark-dev xvfb xauth time xclip
bench_dir="$repo_root/build-bench"
cmake -S "$repo_root" -B "$bench_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFIVECHARTS_BUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$bench_dir"

export LANG=C.UTF-8 LC_ALL=C.UTF-8
export DBUS_SESSION_BUS_ADDRESS=disabled:
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
bin="$bench_dir/bench"
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96")
# Five runs of each; the medians are the figures to read.
repeat=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)

# The load average over the last 1, 5 and 15 minutes, and the cores there are.
load() {
    echo "   (load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores, $(date -u +%H:%M:%S) UTC)"
}

{
    echo "== The chart engine"
    load
    "$bin/bench_charts" "${repeat[@]}"
    echo
    echo "== The canvas and a press, under Xvfb (xcb)"
    load
    QT_QPA_PLATFORM=xcb "${xvfb[@]}" "$bin/bench_canvas" "${repeat[@]}"
    echo
    echo "== The canvas and a press, offscreen"
    load
    QT_QPA_PLATFORM=offscreen "$bin/bench_canvas" "${repeat[@]}"
    echo
    echo "== The drawing on a screen scaled by two, under Xvfb"
    load
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 "${xvfb[@]}" "$bin/bench_canvas" \
        --benchmark_filter='drawCharts|pressAgainstBareRepaint' "${repeat[@]}"
    echo
    echo "== Memory over 10,000 presses on the window, under Xvfb (limit: +5 % after the first 100)"
    load
    QT_QPA_PLATFORM=xcb "${xvfb[@]}" "$bin/press_memory" || echo "press_memory: FAILED"
    echo
    echo "== The field's text widths over long lines, offscreen"
    load
    QT_QPA_PLATFORM=offscreen "$bin/bench_text_widths" "${repeat[@]}"
    echo
    echo "== A long text in a field, under Xvfb: from this program's clipboard, then from xclip"
    load
    for mebibytes in 1 10; do
        QT_QPA_PLATFORM=xcb "${xvfb[@]}" "$bin/bench_long_text" "$mebibytes"
        QT_QPA_PLATFORM=xcb "${xvfb[@]}" "$bin/bench_long_text" --foreign "$mebibytes" ||
            echo "bench_long_text --foreign $mebibytes: FAILED"
    done
    # The same in lines of 100,000 characters: the field shows the next line's
    # piece under the cursor's and measures where Qt's box would draw them.
    QT_QPA_PLATFORM=xcb "${xvfb[@]}" "$bin/bench_long_text" --lines 100000 10
    echo
    echo "== Long texts of every kind, 10 Mi code units each (and 256 Mi digits), under Xvfb"
    for kind in digits cjk arabic hebrew devanagari emoji marks lines grid tabs; do
        load
        QT_QPA_PLATFORM=xcb "${xvfb[@]}" "$bin/bench_long_text" --kind "$kind" --samples 5 10
    done
    load
    QT_QPA_PLATFORM=xcb "${xvfb[@]}" "$bin/bench_long_text" --samples 5 256
    echo
    echo "== Start-up"
    load
    # Single starts here scatter by a fifth: 301 a side bring the median
    # ratio's uncertainty down to about one per cent.
    bash "$repo_root/bench/startup.sh" "$bench_dir" 301 || echo "startup.sh: FAILED"
    load
    # Again in the locale of the window's users, where Qt's translation loads.
    STARTUP_LOCALE=ru_RU.UTF-8 bash "$repo_root/bench/startup.sh" "$bench_dir" 301 ||
        echo "startup.sh: FAILED"
    load
} 2>&1 | tee "$bench_dir/bench-results.txt"
! grep -q ': FAILED$' "$bench_dir/bench-results.txt"
