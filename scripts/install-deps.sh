#!/bin/sh
# Installs what a fresh Debian machine lacks for building and testing the
# tool: the native build, the 32-bit Windows build run under Wine, the
# sanitizer and fuzzing builds, and the terminal test. Does nothing when
# everything is there already.
set -eu

native="cmake g++ make libgtest-dev libbenchmark-dev diffutils"
windows="g++-mingw-w64-i686 googletest wine wine32:i386"
checking="clang libclang-rt-14-dev"
terminal="tmux"

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"
}

missing=""
for package in $native $windows $checking $terminal; do
    installed "$package" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; else sudo=""; fi
# Wine's 32-bit half comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
