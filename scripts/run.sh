#!/bin/sh
# Installs what building needs (nothing more), builds both tools and starts
# answer-check; arguments are passed on to it. With no terminal on standard
# input (a script, CI, a pipe), where answer-check's dialogue has nobody to
# answer it, it builds, says how to run the tools, and ends with status 0.
set -eu
cd "$(dirname "$0")/.."
echo "==> Build tools (cmake, g++, make, CLI11, nlohmann-json): installing what is missing"
sh scripts/install-deps.sh run
echo "==> Configuring build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release --log-level=WARNING
echo "==> Building answer-check and answer-audit"
cmake --build build -j2 --target answer-check answer-audit
if [ ! -t 0 ]; then
    echo "==> Built build/answer-check and build/answer-audit (standard input is no terminal: not started)"
    echo "    Run the examinee's tool in a terminal: ./build/answer-check [TEMPLATE ANSWER]"
    echo "    The staff's tool: ./build/answer-audit --help"
    exit 0
fi
echo "==> Starting build/answer-check (build/answer-audit is the staff's tool)"
exec ./build/answer-check "$@"
