#!/bin/sh
# Builds the packages into dist/: the Debian package of both programs with
# their manual pages (answer-check_VERSION_ARCH.deb), and, from the 32-bit
# Windows build, a zip of answer-check.exe, answer-audit.exe and a README
# for examinees and staff (answer-check-VERSION-win32.zip).
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh package
echo "==> The Debian package"
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DANSWER_CHECK_TESTS=OFF \
    -DANSWER_CHECK_BENCHMARKS=OFF --log-level=WARNING
cmake --build build-package -j2
(cd build-package && cpack -G DEB)
echo "==> The Windows zip"
toolchain="-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake"
[ -f build-package-windows/CMakeCache.txt ] && toolchain=""
cmake -S . -B build-package-windows $toolchain -DCMAKE_BUILD_TYPE=Release \
    -DANSWER_CHECK_TESTS=OFF -DANSWER_CHECK_BENCHMARKS=OFF --log-level=WARNING
cmake --build build-package-windows -j2
(cd build-package-windows && cpack -G ZIP)
rm -rf dist
mkdir dist
cp build-package/answer-check_*.deb build-package-windows/answer-check-*-win32.zip dist/
echo "==> dist/ holds:"
ls -l dist
