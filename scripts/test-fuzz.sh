#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# bounded time, starting from a copy of its seed corpus in fuzz/corpus/ so
# that the inputs it finds stay in the build directory. A finding fails the
# run (so does an input that takes over ten seconds: a hang) and leaves the
# input that caused it in build-fuzz/findings/.
# FUZZ_SECONDS sets the time per target (default 60); two targets run at a
# time (see below).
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
rm -f build-fuzz/*.log  # an earlier run's logs would mislead

# Fuzzes one target for a time (its name, the seconds, and a name for its
# log and findings); two processes of one target may share its corpus.
fuzz() {
    corpus="build-fuzz/corpus/$1"
    ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "build-fuzz/fuzz/$1" -max_total_time="$2" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$3-" \
        "$corpus" </dev/null >"build-fuzz/$3.log" 2>&1
}

# libFuzzer runs on one core: two targets at a time use both, each for the
# whole of its time. With an odd number of targets the last one runs as two
# processes of half the time each, side by side on one corpus: the same
# processor time, and no core left idle for a round.
failed=""
logs=""
for target in $targets; do
    mkdir -p "build-fuzz/corpus/$target"
    cp fuzz/corpus/"$target"/* "build-fuzz/corpus/$target"/
done
set -- $targets
while [ $# -gt 0 ]; do
    first=$1
    shift
    if [ $# -gt 0 ]; then
        second=$1
        shift
        echo "fuzzing $first and $second for $seconds s each (logs: build-fuzz/TARGET.log)"
        fuzz "$first" "$seconds" "$first" &
        first_job=$!
        fuzz "$second" "$seconds" "$second" &
        second_job=$!
        logs="$logs $first $second"
    else
        half=$(( (seconds + 1) / 2 ))
        second=$first
        echo "fuzzing $first as two processes of $half s (logs: build-fuzz/$first-1.log, -2.log)"
        fuzz "$first" "$half" "$first-1" &
        first_job=$!
        fuzz "$first" "$half" "$first-2" &
        second_job=$!
        logs="$logs $first-1 $first-2"
    fi
    wait "$first_job" || failed="$failed $first"
    wait "$second_job" || failed="$failed $second"
done
for log in $logs; do
    echo "$log:"
    grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "build-fuzz/$log.log" || true
done
for target in $failed; do
    for log in build-fuzz/"$target".log build-fuzz/"$target"-[12].log; do
        [ -f "$log" ] && tail -n 80 "$log"
    done
    echo "$target failed"
done
[ -z "$failed" ]
