#!/bin/sh
# Installs what a fresh Debian machine lacks for building and testing the
# tool: the native build, the 32-bit Windows build run under Wine, the
# sanitizer and fuzzing builds, and the terminal test. Does nothing when
# everything is there already.
set -eu

native="cmake g++ make libgtest-dev libbenchmark-dev diffutils"
# The 64-bit pair tests the same Windows code where 32-bit x86 code cannot
# run at all (scripts/test-windows.sh); locales makes Wine's Chinese locale.
windows="g++-mingw-w64-i686 googletest wine wine32:i386 g++-mingw-w64-x86-64 wine64 locales"
checking="clang libclang-rt-14-dev"
terminal="tmux"
# The staff's tool: its command line and JSON libraries (header-only), the
# browser its HTML report is tested in, and Python for reading reports back.
staff="libcli11-dev nlohmann-json3-dev chromium python3"

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"
}

missing=""
for package in $native $windows $checking $terminal $staff; do
    installed "$package" || missing="$missing $package"
done
# Wine runs the Windows build in a Chinese locale, as on the exam machines:
# ANSI code page 936, and file names in UTF-8 on the Linux side.
chinese_locale=""
locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8' || chinese_locale="zh_CN.UTF-8"
[ -z "$missing$chinese_locale" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; else sudo=""; fi
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    # Wine's 32-bit half comes from the i386 architecture.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
fi
if [ -n "$chinese_locale" ]; then
    echo "Generating the locale $chinese_locale"
    $sudo localedef -i zh_CN -f UTF-8 "$chinese_locale"
fi
