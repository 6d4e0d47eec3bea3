#!/bin/sh
# Installs what the whole suite needs, builds the tools with their tests and
# benchmarks, and runs every suite: native, Windows under Wine, packages,
# sanitizers, fuzzers. A missing test dependency is an error, not a skip.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DANSWER_CHECK_TESTS=ON -DANSWER_CHECK_BENCHMARKS=ON \
    -DANSWER_CHECK_ASSERTS=ON -DANSWER_CHECK_WERROR=ON
cmake --build build -j2
(cd build && ctest --output-on-failure -j2 </dev/null)
sh scripts/test-windows.sh
sh scripts/test-packages.sh
sh scripts/test-sanitizers.sh
sh scripts/test-fuzz.sh
