# Shared by scripts/fuzz-check.sh and scripts/fuzz-grow.sh: builds the
# libFuzzer targets in build-fuzz/ (clang++, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and sets the environment they run in. Sourced
# after common.sh, not run.
#
# Each target has two corpora: fuzz/corpus/<target>/, the seeds written by
# hand and named for what they hold, and fuzz/grown/<target>/, what longer
# runs found beyond the seeds, minimised (scripts/fuzz-grow.sh grows it).

# libFuzzer and the sanitizer runtimes come with clang's runtime package.
ensure_packages "${build_packages[@]}" libgtest-dev clang libclang-rt-dev
fuzz_dir="$repo_root/build-fuzz"
fuzz_targets=(fuzz_number_text fuzz_figures fuzz_canvas fuzz_text_buffer fuzz_field_text fuzz_selection_text
    fuzz_selection_transfer)
# Configured each time, so a folder made with other settings is brought in line.
cmake -S "$repo_root" -B "$fuzz_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DFIVECHARTS_FUZZ=ON >/dev/null
cmake --build "$fuzz_dir" --target "${fuzz_targets[@]}"

export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The canvas target draws offscreen; it needs no display.
export QT_QPA_PLATFORM=offscreen

# The coverage a target reaches on a set of corpus folders, as libFuzzer
# reports it after reading them in: "<edges> edges, <features> features".
fuzz_coverage() {
    local target=$1
    shift
    "$fuzz_dir/fuzz/$target" -runs=0 "$@" 2>&1 |
        sed -n 's/.*INITED cov: \([0-9]*\) ft: \([0-9]*\).*/\1 edges, \2 features/p' | tail -n 1
}
