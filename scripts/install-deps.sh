#!/bin/sh
# Installs what a fresh Debian machine lacks, for one purpose:
#   run      building and running the tools (the default)
#   package  building the Debian package and the Windows zip
#   package-deb, package-zip  building one of them
#   test     the whole test suite: the native build, the 32-bit Windows
#            build run under Wine, the sanitizer and fuzzing builds, the
#            terminal and browser tests
# Does nothing when everything is there already.
set -eu
purpose="${1:-run}"

# Building the tools: a compiler, CMake, and the staff's tool's command
# line and JSON libraries (header-only).
run="cmake g++ make libcli11-dev nlohmann-json3-dev"
# The Debian package declares the libraries the programs need, which
# dpkg-shlibdeps finds; the Windows zip is cross-compiled.
package_deb="$run dpkg-dev file"
package_zip="$run g++-mingw-w64-i686 file"
package="$run dpkg-dev g++-mingw-w64-i686 file"
# The 64-bit pair tests the same Windows code where 32-bit x86 code cannot
# run at all (scripts/test-windows.sh); locales makes Wine's Chinese locale.
windows="g++-mingw-w64-i686 googletest wine wine32:i386 g++-mingw-w64-x86-64 wine64 locales file"
# similarity-tester (sim_c) is the peer bench/similar_bench compares with;
# ninja-build runs the builds of the test script; lintian, Debian's own
# checker, checks the Debian package; poppler-utils renders the report
# pages that the browser tests print to PDF.
test="$package ninja-build lintian poppler-utils libgtest-dev diffutils $windows clang libclang-rt-14-dev tmux chromium fonts-wqy-microhei python3 groff man-db unzip similarity-tester"

case "$purpose" in
    run) wanted="$run" ;;
    package) wanted="$package" ;;
    package-deb) wanted="$package_deb" ;;
    package-zip) wanted="$package_zip" ;;
    test) wanted="$test" ;;
    *) echo "usage: $0 [run|package|package-deb|package-zip|test]" >&2; exit 2 ;;
esac

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"
}

missing=""
for package_name in $wanted; do
    installed "$package_name" || missing="$missing $package_name"
done
# Wine runs the Windows build in a Chinese locale, as on the exam machines:
# ANSI code page 936, and file names in UTF-8 on the Linux side.
chinese_locale=""
if [ "$purpose" = test ]; then
    locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8' || chinese_locale="zh_CN.UTF-8"
fi
[ -z "$missing$chinese_locale" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; else sudo=""; fi
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    # Wine's 32-bit half comes from the i386 architecture.
    case "$missing" in
        *:i386*)
            if ! dpkg --print-foreign-architectures | grep -qx i386; then
                $sudo dpkg --add-architecture i386
            fi ;;
    esac
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi
if [ -n "$chinese_locale" ]; then
    echo "Generating the locale $chinese_locale"
    $sudo localedef -i zh_CN -f UTF-8 "$chinese_locale"
fi
