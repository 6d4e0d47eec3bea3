#!/bin/sh
# Builds the tool and its tests and runs every suite.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2
(cd build && ctest --output-on-failure -j2 </dev/null)
sh scripts/test-windows.sh
sh scripts/test-sanitizers.sh
sh scripts/test-fuzz.sh
