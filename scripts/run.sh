#!/bin/sh
# Builds the tool and runs it; arguments are passed on to it.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target answer-check >/dev/null
exec ./build/answer-check "$@"
