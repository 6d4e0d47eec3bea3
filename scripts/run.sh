#!/bin/sh
# Installs what building needs (nothing more), builds both tools and starts
# answer-check; arguments are passed on to it.
set -eu
cd "$(dirname "$0")/.."
echo "==> Build tools (cmake, g++, make, CLI11, nlohmann-json): installing what is missing"
sh scripts/install-deps.sh run
echo "==> Configuring build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release --log-level=WARNING
echo "==> Building answer-check and answer-audit"
cmake --build build -j2 --target answer-check answer-audit
echo "==> Starting build/answer-check (build/answer-audit is the staff's tool)"
exec ./build/answer-check "$@"
