#!/bin/sh
# scripts/run.sh in a copy of the tree whose build is faked (install-deps
# and cmake stubs; the "built" answer-check only says it was started): with
# no terminal on standard input it builds, says how to run the tools and
# exits 0 without starting answer-check; in a terminal (script(1)) it
# starts it with the arguments given.
#
# Usage: run_script_test.sh SOURCE_DIR
# Exits 77 (skipped) where script(1) is missing, 1 on the first failure.
set -u

source_dir=$(realpath "$1") || exit 1
root=$(mktemp -d "${TMPDIR:-/tmp}/answer-check-run.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$root/tree/scripts" "$root/bin"
cp "$source_dir/scripts/run.sh" "$root/tree/scripts/run.sh"
printf '#!/bin/sh\nexit 0\n' > "$root/tree/scripts/install-deps.sh"
# cmake --build writes the tool: a script that tells it was started.
cat > "$root/bin/cmake" <<'STUB'
#!/bin/sh
if [ "$1" = --build ]; then
    mkdir -p build
    printf '#!/bin/sh\necho "answer-check started with: $*"\n' > build/answer-check
    chmod +x build/answer-check
fi
exit 0
STUB
chmod +x "$root/bin/cmake"
PATH="$root/bin:$PATH"
export PATH

# No terminal: standard input from /dev/null, and from a pipe.
for input in null pipe; do
    if [ "$input" = null ]; then
        output=$(sh "$root/tree/scripts/run.sh" t.c a.c </dev/null 2>&1)
    else
        output=$(echo | sh "$root/tree/scripts/run.sh" t.c a.c 2>&1)
    fi
    status=$?
    [ "$status" -eq 0 ] || fail "no terminal ($input): exit $status: $output"
    case "$output" in *"answer-check started"*) fail "no terminal ($input): answer-check was started: $output" ;; esac
    case "$output" in *"./build/answer-check [TEMPLATE ANSWER]"*) ;; *) fail "no terminal ($input): no word of how to run it: $output" ;; esac
done

# A terminal: answer-check is started with the arguments.
if ! command -v script >/dev/null 2>&1; then
    echo "script(1) is not installed: the terminal half is skipped"
    exit 77
fi
output=$(script -qec "sh '$root/tree/scripts/run.sh' t.c a.c" /dev/null </dev/null 2>&1)
case "$output" in *"answer-check started with: t.c a.c"*) ;; *) fail "in a terminal answer-check was not started: $output" ;; esac
echo "run.sh: built and explained without a terminal, started in one"
