#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# bounded time, starting from a copy of its seed corpus in fuzz/corpus/ so
# that the inputs it finds stay in the build directory. A finding fails the
# run (so does an input that takes over ten seconds: a hang) and leaves the
# input that caused it in build-fuzz/findings/.
# FUZZ_SECONDS sets the time per target (default 60).
set -eu
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DANSWER_CHECK_FUZZERS=ON \
    -DANSWER_CHECK_TESTS=OFF -DANSWER_CHECK_BENCHMARKS=OFF -DANSWER_CHECK_ASSERTS=ON
targets="pass_fuzzer clause_scanner_fuzzer compare_fuzzer template_check_fuzzer submission_audit_fuzzer html_text_fuzzer similar_tokens_fuzzer"
# shellcheck disable=SC2086
cmake --build build-fuzz -j2 --target $targets
mkdir -p build-fuzz/findings
for target in $targets; do
    corpus="build-fuzz/corpus/$target"
    mkdir -p "$corpus"
    cp fuzz/corpus/"$target"/* "$corpus"/
    log="build-fuzz/$target.log"
    echo "fuzzing $target for $seconds s (log: $log)"
    if ! ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
        "$corpus" </dev/null >"$log" 2>&1; then
        tail -n 80 "$log"
        echo "$target failed"
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "$log"
done
