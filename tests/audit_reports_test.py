"""The staff's reports read back by real parsers: JSON Lines with Python's
json module, CSV with its csv module. Every submission is there once, in
path order; texts and paths that are not UTF-8 come back byte for byte.

Usage: audit_reports_test.py ANSWER_AUDIT
"""
import csv
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "model"))
from report_checks import check, fail  # noqa: E402

HOLDER = "_" * 30
TEMPLATE = (
    "int main(void)\n{\n/* User Code Begin(Limit: lines<=2, lineLen<=40) */\n\n\n"
    "/* User Code End */\n    /* userCode(<32字符) */\n    " + HOLDER + "\n"
    "    return 0; /* 返回 */\n}\n/* Program End */\n"
).encode("gbk")


def answer(region=b"    f();\n", slot=b"g();", ret=b"    return 0; /* \xb7\xb5\xbb\xd8 */"):
    return (b"int main(void)\n{\n/* User Code Begin(Limit: lines<=2, lineLen<=40) */\n" + region
            + b"/* User Code End */\n    /* userCode(<32\xd7\xd6\xb7\xfb) */\n    " + slot + b"\n"
            + ret + b"\n}\n/* Program End */\n")


# name (bytes) -> (content, status)
SUBMISSIONS = {
    b"clean.c": (answer(), "clean"),
    b"comma, \"quoted\".c": (answer(), "clean"),
    b"limits.c": (answer(region=b"a();\nb();\nc();\n"), "limits"),
    b"changed.c": (answer(ret=b"    return 1; /* \xb7\xb5\xbb\xd8 */"), "changed"),
    b"not-gbk.c": (answer(ret=b"    return 0; /* \xff\xfe */"), "changed"),
    b"name-\xff\xfe.c": (answer(), "clean"),
    b"blank.c": (TEMPLATE, "clean"),
    b"blank-region.c": (answer(region=b"  \t\n\n"), "clean"),
    b"blank-slot.c": (answer(slot=b""), "clean"),
}
# The places left as distributed, where there are any.
BLANK_PLACES = {b"blank.c": 2, b"blank-region.c": 1, b"blank-slot.c": 1}




def main():
    tool = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as directory:
        os.chdir(directory)
        with open("template.c", "wb") as out:
            out.write(TEMPLATE)
        os.mkdir("subs")
        for name, (content, _) in SUBMISSIONS.items():
            with open(os.path.join(b"subs", name), "wb") as out:
                out.write(content)
        run = subprocess.run([tool, "submissions", "template.c", "subs", "--json", "r.json",
                              "--csv", "r.csv"], capture_output=True)
        check(run.returncode == 1, "exit status %d, expected 1: %r" % (run.returncode, run.stderr))

        expected = sorted(SUBMISSIONS)
        with open("r.json", "rb") as stream:
            lines = stream.read().split(b"\n")
        check(lines[-1] == b"", "the JSON Lines report ends with a newline")
        objects = [json.loads(line) for line in lines[:-1]]
        check(len(objects) == len(expected), "%d objects for %d submissions" % (len(objects), len(expected)))
        for name, obj in zip(expected, objects):
            path = os.path.join(b"subs", name)
            recovered = bytes.fromhex(obj["path_bytes"]) if "path_bytes" in obj else obj["path"].encode()
            check(recovered == path, "path %r comes back as %r" % (path, recovered))
            check(("path_bytes" in obj) == (b"\xff" in name), "path_bytes only where needed: %r" % name)
            check(obj["status"] == SUBMISSIONS[name][1], "%r: status %s" % (name, obj["status"]))
            check(obj["blank_places"] == BLANK_PLACES.get(name, 0), "%r: blank places %r" % (name, obj["blank_places"]))
            for key in ("violations", "differences", "structure", "flags"):
                check(isinstance(obj[key], list), "%r: %s is a list" % (name, key))
        by_name = dict(zip(expected, objects))
        violation = by_name[b"limits.c"]["violations"][0]
        check(violation["line"] == 6 and violation["text"] == "c();", "the violation: %r" % violation)
        check(violation["message"] == "第 6 行出错，行数超限(此部分最多添加2行，但目前已达3行)，请检查！",
              "the violation's message: %r" % violation["message"])
        # A line that is not GBK: its text shows it, its bytes are exact.
        block = by_name[b"not-gbk.c"]["differences"][0]
        changed = [line for line in block["submission"]["lines"] if "text_bytes" in line]
        check(len(changed) == 1, "one line carries its bytes: %r" % block)
        check(bytes.fromhex(changed[0]["text_bytes"]) == b"    return 0; /* \xff\xfe */",
              "its bytes come back: %r" % changed[0])
        check(changed[0]["text"] == "    return 0; /* \ufffd\ufffd */", "its text: %r" % changed[0]["text"])
        template_side = block["template"]["lines"]
        check([line["text"] for line in template_side][1] == "    return 0; /* 返回 */",
              "the template's side in UTF-8: %r" % template_side)

        with open("r.csv", "rb") as stream:
            check(stream.read(3) == b"\xef\xbb\xbf", "the CSV opens with a byte-order mark")
        with open("r.csv", newline="", encoding="utf-8-sig") as stream:
            rows = list(csv.reader(stream))
        check(rows[0] == ["path", "status", "reason", "violations", "changed_blocks",
                          "structure_findings", "flags", "encoding_only_blocks", "first_finding",
                          "blank_places"],
              "the CSV header: %r" % rows[0])
        check(len(rows) == len(expected) + 1, "%d CSV rows" % (len(rows) - 1))
        for name, row in zip(expected, rows[1:]):
            shown = os.path.join(b"subs", name).decode("utf-8", errors="replace")
            check(row[0] == shown, "CSV path %r, expected %r" % (row[0], shown))
            check(row[1] == SUBMISSIONS[name][1], "CSV status of %r: %s" % (name, row[1]))
            obj = by_name[name]
            check(row[3:6] == [str(len(obj["violations"])), str(len(obj["differences"])),
                               str(len(obj["structure"]))], "CSV counts of %r: %r" % (name, row))
            check(row[9] == str(BLANK_PLACES.get(name, 0)), "CSV blank places of %r: %r" % (name, row))
        total = sum(BLANK_PLACES.values())
        summary = "; %d blank places in %d submissions" % (total, len(BLANK_PLACES))
        check(summary.encode() in run.stdout, "the summary counts the cohort's blank places: %r" % run.stdout)
        with open("r.csv", "rb") as stream:
            raw = stream.read()
        check(raw.count(b"\r\n") == len(expected) + 1 and raw.count(b"\n") == raw.count(b"\r\n"),
              "CSV rows end in CR LF")
    print("reports read back: %d submissions" % len(SUBMISSIONS))


main()
