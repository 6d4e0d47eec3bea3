#!/bin/sh
# Runs the Windows build's answer-audit under Wine many times with many
# threads, to show that no run crashes when its jobs' threads end (each job
# owns its workspace and destroys it on its own thread; nothing of a job
# lives in thread-local storage). Needs the tree that scripts/test-windows.sh
# built and tested (build-windows64, or build-windows where 32-bit code
# runs), with its Wine prefix and launcher.
#
# Usage: sh scripts/stress-windows-threads.sh [RUNS] [FILES]   (20 and 2000)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-20}
files=${2:-2000}
tree=build-windows64
[ -x "$tree/answer-audit.exe" ] || tree=build-windows
launcher="$root/$tree/wine-launcher"
audit="$root/$tree/answer-audit.exe"
if [ ! -x "$launcher" ] || [ ! -f "$audit" ]; then
    echo "error: no tested Windows build: run scripts/test-windows.sh first" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A template with a region and a slot, and small submissions: most honest,
# some with a violation, some copying one answer.
printf '#include <stdio.h>\nint main(void)\n{\n    int i, n = 10, sum = 0;\n/* User Code Begin(Limit: lines<=6, lineLen<=60) */\n/* User Code End */\n    /* userCode(<40) */\n    ________________\n    printf("%%d\\n", sum);\n    return 0;\n}\n/* Program End */\n' >"$work/t.c"
mkdir "$work/subs"
n=0
while [ "$n" -lt "$files" ]; do
    v=$(( n % 7 ))
    case $(( n % 5 )) in
        0) body="    for (i$v = 1; i$v <= n; i$v++)\n        sum += i$v * $n;\n" ;;
        1) body="    i = 1;\n    while (i <= n) { sum = sum + i * $v; i++; }\n" ;;
        2) body="    int k = 7, acc = 3;\n    while (k < n * 3) { acc = acc * k %% 1009; k += 2; }\n    sum = acc - k;\n" ;;
        3) body="    sum = n * (n + 1) / 2 + $n;\n" ;;
        *) body="    for (i = 0; i < n; i++) sum += i;\n    for (i = 0; i < n; i++) sum += i;\n    for (i = 0; i < n; i++) sum += i;\n    for (i = 0; i < n; i++) sum += i;\n    for (i = 0; i < n; i++) sum += i;\n    for (i = 0; i < n; i++) sum += i;\n    sum--;\n" ;;
    esac
    printf "#include <stdio.h>\nint main(void)\n{\n    int i, n = 10, sum = 0;\n/* User Code Begin(Limit: lines<=6, lineLen<=60) */\n$body/* User Code End */\n    /* userCode(<40) */\n    sum *= 2;\n    printf(\"%%d\\\\n\", sum);\n    return 0;\n}\n/* Program End */\n" >"$work/subs/s$n.c"
    n=$(( n + 1 ))
done

crashes=0
for command in submissions similar; do
    run=1
    while [ "$run" -le "$runs" ]; do
        status=0
        (cd "$work" && "$launcher" "$audit" "$command" t.c subs -j 8 >out.txt 2>err.txt </dev/null) || status=$?
        # 0, 1 and 2 are the tool's own verdicts; anything else is a crash.
        case $status in
            0 | 1 | 2) ;;
            *) crashes=$(( crashes + 1 ))
               echo "run $run of $command: exit status $status" >&2
               tail -5 "$work/err.txt" >&2 ;;
        esac
        [ "$run" -eq 1 ] && echo "$command: exit $status, $(tail -1 "$work/out.txt" "$work/err.txt" 2>/dev/null | grep -v '^==>' | grep . | tail -1)"
        run=$(( run + 1 ))
    done
done
echo "$runs runs each of submissions and similar with -j 8 over $files submissions under Wine: $crashes crashed"
[ "$crashes" -eq 0 ]
