#!/bin/sh
# Runs the built tool in a real terminal (tmux) with a UTF-8 locale and reads
# the screen back: the tool's GBK texts and the compared files' GBK lines must
# show as readable Chinese, and paths typed in UTF-8 must come back exactly as
# typed.
#
# Usage: terminal_test.sh TOOL
# Exits 77 (skipped) when tmux is not installed, 1 on the first failure.
set -u

tool=$(realpath "$1") || exit 1
if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: terminal test skipped"
    exit 77
fi

# Locale for tmux itself, for the shell commands here and for the tool.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX

root=$(mktemp -d "${TMPDIR:-/tmp}/answer-check-terminal.XXXXXX") || exit 1
socket="$root/tmux.sock"
exam="$root/考场"
mkdir "$exam"

# A server of its own on its own socket, without any user configuration.
terminal() { tmux -u -S "$socket" -f /dev/null "$@"; }

cleanup() {
    terminal kill-server >/dev/null 2>&1
    rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

# The whole pane, history included, wrapped lines joined.
screen() { terminal capture-pane -p -J -S - -E - -t "$1"; }

# A pane is kept after its program ends, so its screen can still be read.
session_exists() {
    terminal has-session -t "$1" 2>/dev/null ||
        { echo "FAIL: the terminal session $1 is gone"; exit 1; }
}

fail() {
    echo "FAIL: $2"
    echo "---- screen of $1 ----"
    screen "$1"
    echo "----"
    exit 1
}

# Polls the screen until check (a function of the screen text) succeeds.
wait_until() {
    polled=$1 what=$2
    shift 2
    tries=0
    until screen "$polled" | "$@"; do
        session_exists "$polled"
        tries=$((tries + 1))
        # Two minutes at least: only a hang, never a slow machine, ends it.
        [ "$tries" -ge 1200 ] && fail "$polled" "timed out waiting for $what"
        sleep 0.1
    done
}

# Waits until the screen holds count lines that are exactly line.
wait_for_line() {
    wait_until "$1" "line '$2' (${3:-1} times)" count_is_at_least "$2" "${3:-1}"
}
count_is_at_least() {
    [ "$(grep -cxF -- "$1")" -ge "$2" ]
}

expect_line() {
    screen "$1" | grep -qxF -- "$2" || fail "$1" "missing line '$2'"
}

# The tool's exit status goes to a file of its own: tmux loses a program's
# last output, and sometimes the exit of the pane's process itself, when the
# program ends just as its terminal closes.
status_file() { echo "$root/$1.status"; }
start_tool() {
    terminal start-server \; set-option -g remain-on-exit on \; \
        new-session -d -s "$1" -x 160 -y 50 -c "$root" \
        env LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        sh -c '"$0"; echo $? >"$1.part" && mv "$1.part" "$1"' \
        "$tool" "$(status_file "$1")" ||
        { echo "FAIL: tmux could not start the tool"; exit 1; }
}

type_line() {
    terminal send-keys -t "$1" -l "$2"
    terminal send-keys -t "$1" Enter
}

# Answers the two prompts for paths.
type_paths() {
    wait_for_line "$1" '请输入考试系统提供的原始文件的完整路径及名称(建议重新下载最新的)：'
    type_line "$1" "$2"
    wait_for_line "$1" '请输入考生已更改过的文件的完整路径及名称：'
    type_line "$1" "$3"
}

# Waits for the tool to end and checks its exit status.
expect_exit() {
    wait_until "$1" "the tool to end" test -f "$(status_file "$1")"
    status=$(cat "$(status_file "$1")")
    [ "$status" = "$2" ] || fail "$1" "exit status $status, expected $2"
}

# Files in GBK with CR LF line ends, as the exam system gives them.
write_gbk() {
    iconv -f UTF-8 -t GBK | sed 's/$/\r/' >"$1" || exit 1
}

write_template() {
    write_gbk "$exam/template.c" <<'EOF'
/* 考试题目：计算 1 到 10 的和 */
#include <stdio.h>
int main(void)
{
    int i, sum = 0;
/* User Code Begin(Limit: lines<=3, lineLen<=40) */



/* User Code End */
    printf("%d\n", sum);
    return 0;
}
/* Program End */
EOF
}

# The first line, then the code lines in the region.
write_answer() {
    write_gbk "$answer" <<EOF
$1
#include <stdio.h>
int main(void)
{
    int i, sum = 0;
/* User Code Begin(Limit: lines<=3, lineLen<=40) */
$2
/* User Code End */
    printf("%d\n", sum);
    return 0;
}
/* Program End */
EOF
}

write_template
template="$exam/template.c"
answer="$exam/答案.c"
heading='/* 考试题目：计算 1 到 10 的和 */'
closing='按回车键退出或按R并回车后(请先修改相应文件)重新比较...'
loop='    for (i = 1; i <= 10; i++)
        sum += i;'

# A whole session: a violation, a changed fixed line, then no difference.
session=check
write_answer "$heading" "$loop
    sum = sum * 1; /* 不变 */
    sum = sum + 0;"
start_tool $session
type_paths $session "$template" "$answer"
wait_for_line $session "$closing"
expect_line $session '考生添加代码部分之行数超限和行长超限检查结果：'
expect_line $session '第 10 行出错，行数超限(此部分最多添加3行，但目前已达4行)，请检查！'
[ -f "$answer.skip" ] || fail $session "no masked copy $answer.skip"

write_answer '/* 考试题目：计算 1 到 10 的积 */' "$loop"
type_line $session R
wait_for_line $session "$closing" 2
expect_line $session '    均未超限。'
expect_line $session '禁止考生修改内容检查结果：'
expect_line $session "正在比较文件 $template 和 $answer.skip"
expect_line $session "***** $template"
expect_line $session "    1:  $heading"
expect_line $session "***** $answer.skip"
expect_line $session '    1:  /* 考试题目：计算 1 到 10 的积 */'

write_answer "$heading" "$loop"
type_line $session r
wait_for_line $session "$closing" 3
wait_for_line $session 'FC: 找不到差异'
wait_for_line $session "正在比较文件 $template 和 $answer.skip" 2
type_line $session ''
expect_exit $session 0
[ -e "$answer.skip" ] && fail $session "masked copy left after quitting"

# A changed line that would draw a fake "no differences" over the report is
# shown with its control bytes as pictures, and the real report stays.
session=hostile
esc=$(printf '\033')
write_answer "int x;${esc}[6A${esc}[J${esc}[2KFC: 找不到差异${esc}[8m" "$loop"
start_tool $session
type_paths $session "$template" "$answer"
wait_for_line $session "$closing"
expect_line $session "    1:  int x;␛[6A␛[J␛[2KFC: 找不到差异␛[8m"
expect_line $session "***** $template"
expect_line $session "    1:  $heading"
expect_line $session "***** $answer.skip"
expect_line $session '禁止考生修改内容检查结果：'
screen $session | grep -qxF 'FC: 找不到差异' && fail $session "the answer's line drew a fake report"
type_line $session ''
expect_exit $session 0

# A path that cannot be opened comes back in the message as typed.
session=failure
missing="$exam/不存在的模板.c"
start_tool $session
type_paths $session "$missing" "$answer"
wait_for_line $session "原始文件“$missing”无法打开，请检查！(按回车键退出)"
type_line $session ''
expect_exit $session 1

echo "terminal test passed"
