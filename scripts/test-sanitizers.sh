#!/bin/sh
# Builds the tool and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs every suite there:
# the end-to-end tests then run the sanitized tool. Any report stops the
# process that made it, and so fails its test. This build compares bytes one
# at a time (ANSWER_CHECK_NO_SIMD), as the 32-bit Windows build does; the
# fuzz targets run the 16-bytes-at-once code under the sanitizers.
set -eu
cd "$(dirname "$0")/.."
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 and line tables only (-g1): half the build time of -O2 -g, and every
# report still names its file and line.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DANSWER_CHECK_TESTS=ON -DANSWER_CHECK_BENCHMARKS=OFF -DANSWER_CHECK_ASSERTS=ON \
    -DCMAKE_CXX_FLAGS="$sanitize -DANSWER_CHECK_NO_SIMD" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
cmake --build build-sanitize -j2
# abort_on_error makes a report end the process by a signal, which no test
# can mistake for one of the tool's own exit statuses.
ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS UBSAN_OPTIONS
# The JUnit file tells the test script which tests were skipped here.
(cd build-sanitize && ctest --output-on-failure -j2 --output-junit junit.xml </dev/null)
