#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# bounded time, starting from a copy of its seed corpus in fuzz/corpus/ so
# that the inputs it finds stay in the build directory. A finding fails the
# run (so does an input that takes over ten seconds: a hang) and leaves the
# input that caused it in build-fuzz/findings/.
# FUZZ_SECONDS sets the time per target (default 60); two targets run at a
# time.
set -eu
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
# Line tables only (-g1): a finding's stack still names files and lines.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_COMPILER=clang++ -DANSWER_CHECK_FUZZERS=ON \
    -DANSWER_CHECK_TESTS=OFF -DANSWER_CHECK_BENCHMARKS=OFF -DANSWER_CHECK_ASSERTS=ON
targets="pass_fuzzer clause_scanner_fuzzer compare_fuzzer template_check_fuzzer submission_audit_fuzzer html_text_fuzzer similar_tokens_fuzzer terminal_text_fuzzer pair_decisions_fuzzer"
# shellcheck disable=SC2086
cmake --build build-fuzz -j2 --target $targets
mkdir -p build-fuzz/findings

# Fuzzes one target for the set time; its output goes to its log.
fuzz() {
    corpus="build-fuzz/corpus/$1"
    mkdir -p "$corpus"
    cp fuzz/corpus/"$1"/* "$corpus"/
    ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "build-fuzz/fuzz/$1" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$1-" \
        "$corpus" </dev/null >"build-fuzz/$1.log" 2>&1
}

# libFuzzer runs on one core: two targets at a time use both, each for the
# whole of its time.
failed=""
set -- $targets
while [ $# -gt 0 ]; do
    first=$1
    shift
    second=""
    if [ $# -gt 0 ]; then
        second=$1
        shift
    fi
    echo "fuzzing $first${second:+ and $second} for $seconds s (logs: build-fuzz/TARGET.log)"
    fuzz "$first" &
    first_job=$!
    if [ -n "$second" ]; then
        fuzz "$second" &
        second_job=$!
    fi
    wait "$first_job" || failed="$failed $first"
    if [ -n "$second" ]; then
        wait "$second_job" || failed="$failed $second"
    fi
done
for target in $targets; do
    echo "$target:"
    grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "build-fuzz/$target.log" || true
done
for target in $failed; do
    tail -n 80 "build-fuzz/$target.log"
    echo "$target failed"
done
[ -z "$failed" ]
