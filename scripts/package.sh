#!/bin/sh
# Builds the packages into dist/: the Debian package of both programs with
# their manual pages and /usr/share/doc/answer-check (answer-check_VERSION_ARCH.deb),
# and, from the 32-bit Windows build, a zip of answer-check.exe,
# answer-audit.exe and a README for examinees and staff
# (answer-check-VERSION-win32.zip).
#
# Usage: package.sh [deb|zip]   both without an argument; "deb" needs no
# MinGW, "zip" no dpkg-dev. dist/ then holds what was asked for.
#
# Each package is made from the tree that the test script builds and tests:
# build/ for the Debian package, build-windows/ for the zip (Release, asserts
# kept on, as tested). A tree already built is used as it is; a missing one
# is configured and built here.
set -eu
cd "$(dirname "$0")/.."
which="${1:-both}"
case "$which" in
    deb) sh scripts/install-deps.sh package-deb ;;
    zip) sh scripts/install-deps.sh package-zip ;;
    both) sh scripts/install-deps.sh package ;;
    *) echo "usage: $0 [deb|zip]" >&2; exit 2 ;;
esac

# Configures a tree as the test script does unless it is configured already,
# and builds the two programs in it.
products() {  # build tree, toolchain file or ""
    if [ ! -f "$1/CMakeCache.txt" ]; then
        toolchain=""
        [ -z "$2" ] || toolchain="-DCMAKE_TOOLCHAIN_FILE=cmake/$2"
        cmake -S . -B "$1" $toolchain -DCMAKE_BUILD_TYPE=Release -DANSWER_CHECK_ASSERTS=ON \
            -DANSWER_CHECK_TESTS=OFF -DANSWER_CHECK_BENCHMARKS=OFF --log-level=WARNING
    fi
    cmake --build "$1" -j2 --target answer-check answer-audit
}

rm -rf dist
mkdir dist
if [ "$which" != zip ]; then
    echo "==> The Debian package (from build/)"
    products build ""
    cmake --build build -j2 --target manual-pages documents
    rm -rf build/packages
    (cd build && cpack -G DEB -B "$(pwd)/packages")
    cp build/packages/answer-check_*.deb dist/
fi
if [ "$which" != deb ]; then
    echo "==> The Windows zip (from build-windows/)"
    products build-windows mingw-i686.cmake
    rm -rf build-windows/packages
    (cd build-windows && cpack -G ZIP -B "$(pwd)/packages")
    cp build-windows/packages/answer-check-*-win32.zip dist/
fi
echo "==> dist/ holds:"
ls -l dist
