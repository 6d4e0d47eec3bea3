#!/bin/sh
# Builds the packages (scripts/package.sh) and checks them:
#  - the Debian package, unpacked into a scratch root with dpkg -x: its
#    control data, its files, the installed programs run on a small exam,
#    and its manual pages rendered by man without a warning; and lintian,
#    Debian's own checker, must report no error;
#  - the Windows zip: exactly the two 32-bit programs (PE32, Intel 80386)
#    and the README in Chinese and English, nothing else.
set -eu
cd "$(dirname "$0")/.."
# Either package alone, then both.
for which in deb zip; do
    sh scripts/package.sh "$which"
    made=$(ls dist)
    case "$which:$made" in
        deb:answer-check_*.deb | zip:answer-check-*-win32.zip) ;;
        *) echo "FAIL: package.sh $which made: $made" >&2; exit 1 ;;
    esac
done
sh scripts/package.sh
deb=$(ls dist/answer-check_*.deb)
zip=$(ls dist/answer-check-*-win32.zip)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/answer-check-packages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

echo "==> $deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
case "$depends" in
    *libc6*libstdc++6*) ;;
    *) fail "the package does not declare the C and C++ libraries: $depends" ;;
esac
[ "$(dpkg-deb -f "$deb" Package)" = answer-check ] || fail "package name"
dpkg-deb -c "$deb" | sed 's/.* \.\//\//' | grep -v '/$' | sort >"$scratch/files"
printf '%s\n' /usr/bin/answer-audit /usr/bin/answer-check \
    /usr/share/doc/answer-check/README.md.gz /usr/share/doc/answer-check/changelog.gz \
    /usr/share/doc/answer-check/copyright \
    /usr/share/man/man1/answer-audit.1.gz /usr/share/man/man1/answer-check.1.gz >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/files" || fail "the package's files"
dpkg-deb -f "$deb" Description | grep -q "finds examinees who copied" ||
    fail "the description does not say that answer-audit finds copies"

# Debian's own checker: no error. It reports no warning either; its notes
# (I:) are listed, and the README says why they stand.
echo "==> lintian $deb"
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh test)"
lintian_status=0
lintian --fail-on error --display-info "$deb" >"$scratch/lintian" 2>&1 || lintian_status=$?
cat "$scratch/lintian"
[ "$lintian_status" -eq 0 ] || fail "lintian reports an error (status $lintian_status)"
grep -q '^E: ' "$scratch/lintian" && fail "lintian reports an error"

root="$scratch/root"
dpkg -x "$deb" "$root"
exam="$scratch/exam"
mkdir -p "$exam/subs"
printf 'int main(void)\n{\n/* User Code Begin(Limit: lines<=2, lineLen<=40) */\n\n\n/* User Code End */\n    return 0;\n}\n/* Program End */\n' >"$exam/template.c"
printf 'int main(void)\n{\n/* User Code Begin(Limit: lines<=2, lineLen<=40) */\n    f();\n/* User Code End */\n    return 0;\n}\n/* Program End */\n' >"$exam/subs/answer.c"
cp "$exam/subs/answer.c" "$exam/answer.c"

output=$(cd "$exam" && printf '\n' | "$root/usr/bin/answer-check" template.c answer.c | iconv -f GBK -t UTF-8)
echo "$output" | grep -qx 'FC: 找不到差异' || fail "the installed answer-check: $output"
[ ! -e "$exam/answer.c.skip" ] || fail "the masked copy was left"
"$root/usr/bin/answer-audit" template "$exam/template.c" | grep -qx sound || fail "the installed answer-audit template"
summary=$("$root/usr/bin/answer-audit" submissions "$exam/template.c" "$exam/subs" | tail -n 1)
[ "$summary" = "1 submission: 1 clean; 0 with flags; 0 to look at; 0 blank places" ] || fail "the installed answer-audit submissions: $summary"
"$root/usr/bin/answer-audit" --version | grep -qx "answer-audit $(dpkg-deb -f "$deb" Version)" || fail "version"
for page in answer-check answer-audit; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" | grep -q "^NAME" || fail "man $page renders nothing"
done
echo "installed programs and manual pages work"

echo "==> $zip"
unzip -Z1 "$zip" | sort >"$scratch/zip-files"
printf '%s\n' README.txt answer-audit.exe answer-check.exe >"$scratch/zip-expected"
diff -u "$scratch/zip-expected" "$scratch/zip-files" || fail "the zip's files"
unzip -q "$zip" -d "$scratch/zip"
for program in answer-check.exe answer-audit.exe; do
    description=$(file -b "$scratch/zip/$program")
    echo "$program: $description"
    case "$description" in
        PE32\ *Intel\ 80386*) ;;
        *) fail "$program is not a 32-bit Windows program" ;;
    esac
done
for text in '给考生：answer-check.exe' '给教师和考务人员：answer-audit.exe' \
    'For examinees: answer-check.exe' 'For teachers and exam staff: answer-audit.exe'; do
    grep -qF "$text" "$scratch/zip/README.txt" || fail "the README lacks '$text'"
done
echo "packages checked"
