#!/bin/sh
# The Windows build: cross-compiles the products, the 32-bit answer-check.exe
# and answer-audit.exe, with MinGW-w64, checks that each is a PE32 (Intel
# 80386) file that needs no MinGW DLL, and tests the Windows build under Wine:
#  - the unit tests, cross-compiled, run through CTest with Wine as the
#    emulator, in a few shards (a process under Wine is slow to start, so
#    not one per test case);
#  - the end-to-end tests, the native e2e_tests of build/ run with
#    ANSWER_CHECK_LAUNCHER (Wine), ANSWER_CHECK_TOOL and ANSWER_AUDIT_TOOL
#    (the .exe files) and ANSWER_CHECK_CRLF=1.
# Wine runs in a Chinese locale, as the exam machines do (ANSI code page
# 936), with its prefix under the Windows build tree. Every tree here is
# built as the shipped programs are (Release, asserts kept on): the zip
# that scripts/package.sh makes holds build-windows' own programs.
#
# A machine that cannot execute 32-bit x86 code at all (a kernel without
# IA-32 emulation: even wine32's own loader fails with "Exec format
# error") cannot run the 32-bit build under Wine. There the 32-bit tree
# builds the products alone (its tests could never run), which are
# checked; the same sources are built with their tests for 64-bit Windows
# and that build is tested under 64-bit Wine. The script says which.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
started=$(date +%s)

wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64

configure() {  # build tree, toolchain file, tests (ON or OFF)
    toolchain="-DCMAKE_TOOLCHAIN_FILE=cmake/$2"
    [ -f "$1/CMakeCache.txt" ] && toolchain=""  # a tree keeps its toolchain
    cmake -S . -B "$1" $toolchain -DCMAKE_BUILD_TYPE=Release -DANSWER_CHECK_TESTS="$3" \
        -DANSWER_CHECK_BENCHMARKS=OFF -DANSWER_CHECK_ASSERTS=ON \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$root/$1/wine-launcher" >/dev/null
    cmake --build "$1" -j2
}

# Where the Windows build can be tested.
if "$wine32" --version >/dev/null 2>&1; then
    tree=build-windows
    loader=$wine32
    server=/usr/lib/wine/wineserver32
    [ -x /usr/lib/wine/wineserver64 ] && server=/usr/lib/wine/wineserver64
    tests32=ON
else
    tree=build-windows64
    loader=$wine64
    server=/usr/lib/wine/wineserver64
    tests32=OFF
fi

# The products, and what they are.
configure build-windows mingw-i686.cmake "$tests32"
for product in build-windows/answer-check.exe build-windows/answer-audit.exe; do
    description=$(file -b "$product")
    echo "file $product: $description"
    case "$description" in
        PE32\ *Intel\ 80386*) ;;
        *) echo "error: $product is not a 32-bit Windows (PE32, Intel 80386) executable" >&2
           exit 1 ;;
    esac
    # Nothing but Windows' own DLLs: no libstdc++, libgcc or winpthread DLL.
    dlls=$(i686-w64-mingw32-objdump -p "$product" | sed -n 's/^[[:space:]]*DLL Name: //p')
    echo "DLLs it needs:" $dlls
    for dll in $dlls; do
        case "$(echo "$dll" | tr 'A-Z' 'a-z')" in
            kernel32.dll | msvcrt.dll) ;;
            *) echo "error: $product needs $dll" >&2; exit 1 ;;
        esac
    done
done

if [ "$tree" = build-windows ]; then
    echo "Testing the 32-bit build under 32-bit Wine."
else
    echo "NOTE: this machine cannot run 32-bit x86 code ($wine32 does not start):"
    echo "NOTE: the 32-bit products were built and checked above; the same sources are"
    echo "NOTE: now built for 64-bit Windows with their tests and tested under 64-bit Wine."
fi

export WINEPREFIX="$root/$tree/wine-prefix"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and asking for them is slow.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$tree"
launcher="$root/$tree/wine-launcher"
cat >"$launcher" <<EOF
#!/bin/sh
# Runs a Windows program of this build under Wine (made by $0).
export WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="$WINEDLLOVERRIDES"
LC_ALL=zh_CN.UTF-8 exec "$loader" "\$@"
EOF
chmod +x "$launcher"
[ "$tree" = build-windows ] || configure "$tree" mingw-x86_64.cmake ON

# One server serves every test and ends with this script. Wine's first
# start creates the prefix, and every start in a new server session starts
# Wine's services, which keep the standard handles they were given: they
# get none of a test's pipes, whose end the test would wait for.
wine_started=$(date +%s)
mkdir -p "$WINEPREFIX"
"$server" -p
trap '"$server" -k 2>/dev/null || true' EXIT
if ! "$launcher" cmd /c exit </dev/null >"$tree/wine-start.log" 2>&1; then
    cat "$tree/wine-start.log" >&2
    echo "error: Wine does not start" >&2
    exit 1
fi
echo "Wine prefix ready in $(( $(date +%s) - wine_started )) s ($WINEPREFIX)."

# The unit tests under Wine.
ctest --test-dir "$tree" --output-on-failure -j2 </dev/null

# The end-to-end tests against the .exe, with the native test program.
# The Release tree of scripts/test.sh builds it; a tree made here needs no
# more than the end-to-end tests.
tests=END_TO_END
grep -qx 'ANSWER_CHECK_TESTS:STRING=ON' build/CMakeCache.txt 2>/dev/null && tests=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DANSWER_CHECK_TESTS="$tests" >/dev/null
cmake --build build -j2 --target e2e_tests >/dev/null
# HostileInput is left out: its cases are written for the Linux build
# (FIFOs, the built-in comparer's report, a snapshot of the test folder,
# which here holds the stand-in FC.bat).
ANSWER_CHECK_LAUNCHER="$launcher" ANSWER_CHECK_TOOL="$root/$tree/answer-check.exe" \
    ANSWER_AUDIT_TOOL="$root/$tree/answer-audit.exe" ANSWER_CHECK_CRLF=1 \
    ctest --test-dir build -L e2e -E '^HostileInput\.' --output-on-failure -j2 </dev/null

ended=$(date +%s)
echo "Windows build and tests: $(( ended - started )) s in all, $(( ended - wine_started )) s under Wine."
