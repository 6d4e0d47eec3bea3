#!/bin/sh
# Installs what the whole suite needs, builds the tools with their tests and
# benchmarks, and runs every suite once, each where it tells most:
#  - every native test (unit, end to end, reports, terminal, browser) in the
#    sanitizer tree, asserts on (scripts/test-sanitizers.sh);
#  - the tests that a sanitizer build skips (caps on address space, peak
#    memory) once more, un-instrumented, in build/, the Release tree that
#    also makes the products, the benchmarks and the Debian package;
#  - the Windows build under Wine (scripts/test-windows.sh);
#  - the packages, made from the trees already built (scripts/test-packages.sh);
#  - the fuzzers, two at a time (scripts/test-fuzz.sh).
# Each stage's time is printed as it ends, and all of them at the end. A
# missing test dependency is an error, not a skip.
set -eu
cd "$(dirname "$0")/.."
suite_started=$(date +%s)
times_file=$(mktemp "${TMPDIR:-/tmp}/answer-check-times.XXXXXX")
trap 'rm -f "$times_file"' EXIT
stage_times=""

# Sets cpu_now to the processor time, user and system, of every process
# this script has waited for, in whole seconds: with the wall time it shows
# whether a stage kept both cores busy (a daemon such as wineserver is not
# counted). times runs in this shell: in a subshell (a pipe, $(...)) it
# would count that subshell's children alone.
read_cpu() {
    times >"$times_file"
    cpu_now=$(awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; i++) {
            split($i, part, "m")
            total += part[1] * 60 + part[2]
        }
        printf "%d\n", total
    }' "$times_file")
}

# Runs a stage (its name, then the command) and records its time.
stage() {
    stage_name=$1
    shift
    echo "==> $stage_name"
    stage_started=$(date +%s)
    read_cpu
    stage_cpu_before=$cpu_now
    "$@"
    stage_seconds=$(( $(date +%s) - stage_started ))
    read_cpu
    stage_cpu=$(( cpu_now - stage_cpu_before ))
    echo "==> $stage_name: $stage_seconds s ($stage_cpu s of processor time)"
    stage_times="$stage_times$(printf '%6d s %7d s  %s' "$stage_seconds" "$stage_cpu" "$stage_name")
"
}

# The Release tree: the products, the benchmarks, and the end-to-end test
# program that runs the built tools (the unit tests run in the sanitizer
# tree).
release_build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DANSWER_CHECK_TESTS=END_TO_END -DANSWER_CHECK_BENCHMARKS=ON \
        -DANSWER_CHECK_ASSERTS=ON -DANSWER_CHECK_WERROR=ON
    cmake --build build -j2
}

# The tests that the sanitizer tree ran but skipped run here, in the Release
# tree; each of them must be found there.
unsanitized_tests() {
    skipped=$(sed -n 's/.*<testcase name="\([^"]*\)".*status="notrun".*/\1/p' build-sanitize/junit.xml)
    if [ -z "$skipped" ]; then
        echo "no test was skipped in the sanitizer tree"
        return 0
    fi
    count=$(printf '%s\n' "$skipped" | wc -l)
    pattern=$(printf '%s\n' "$skipped" | sed 's/[][\.*^$+?(){}|/]/\\&/g; s/.*/^&$/' | paste -sd '|' -)
    listed=$(cd build && ctest -N -R "$pattern" </dev/null | sed -n 's/^Total Tests: //p')
    if [ "$listed" != "$count" ]; then
        echo "error: $count tests were skipped under the sanitizers, $listed of them are in build/" >&2
        printf '%s\n' "$skipped" >&2
        return 1
    fi
    echo "$count tests skipped under the sanitizers, run un-instrumented:"
    (cd build && ctest --output-on-failure -j2 -R "$pattern" </dev/null)
}

stage "dependencies" sh scripts/install-deps.sh test
# Ninja keeps both cores busy to the end of a build; a tree made before
# keeps the generator it was made with.
if command -v ninja >/dev/null 2>&1; then
    CMAKE_GENERATOR=Ninja
    export CMAKE_GENERATOR
fi
stage "Release build: products, end-to-end tests, benchmarks" release_build
stage "native tests under ASan and UBSan, asserts on" sh scripts/test-sanitizers.sh
stage "native tests the sanitizers skip, un-instrumented" unsanitized_tests
stage "Windows build, tested under Wine" sh scripts/test-windows.sh
stage "packages, made and checked" sh scripts/test-packages.sh
stage "fuzzers" sh scripts/test-fuzz.sh

echo "==> every stage passed; seconds per stage, wall clock and processor:"
printf '%s' "$stage_times"
read_cpu
printf '%6d s %7d s  in all\n' "$(( $(date +%s) - suite_started ))" "$cpu_now"
