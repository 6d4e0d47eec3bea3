"""answer-audit similar end to end: small cohorts with known answers, each
run through the built tool, its JSON Lines, CSV and terminal table read
back: a renamed copy found at the right lines, a textbook pair not
reported, a copied change to the fixed text found, three who share one
answer reported as a group, identical copies reported as one group
whatever their number and named byte-identical where they are, two
identical files alone reported, blank submissions never paired, hostile file names kept exactly and shown
safely, a submission that its job's memory cannot fingerprint named, and
the exit statuses; and the staff's decisions read back from the CSV report
as spreadsheets save it (GBK with CR LF, UTF-8 without a byte-order mark),
shown in every report, kept from run to run, and a broken decisions file
refused with nothing written; earlier years' submissions (--past) compared
with the current ones only, labelled, counted for rarity and never
written into; and a ring found whole, its renamed member joined against
the group as one author.

Usage: similar_reports_test.py ANSWER_AUDIT
"""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "model"))
from report_checks import check, fail  # noqa: E402
from similar_cohort import (ORIGINAL, ORIGINAL_SLOT, REGION_FIRST_LINE, RENAMED, honest,  # noqa: E402
                            make_template, source, write)

TEXTBOOK = "    for (i = 1; i <= n; i++)\n        sum += i;\n"
SPACED = ("    int k=7;   // start here\n    int acc=3;\n    while(k<n*3)\n    {\n        acc=acc*k%1009;\n"
          "        k=k+2;\n    }\n    if(acc>500)acc-=n;\n    sum=acc-k;\n")
CHANGE = "    if (n > 1000) n = n % 997; /* 限制 */\n"

# name, extra files, expected pairs (unordered names), expected groups, exit status
CASES = [
    ("a renamed copy is found",
     {"orig.c": source(ORIGINAL, ORIGINAL_SLOT), "copy.c": source(RENAMED, ORIGINAL_SLOT)},
     [{"orig.c", "copy.c"}], [], 1),
    ("a textbook pair is not reported",
     {"a.c": source(TEXTBOOK), "b.c": source(TEXTBOOK)},
     [], [], 0),
    ("a copied change to the fixed text is found",
     {"x.c": source(TEXTBOOK, before_return=CHANGE),
      "y.c": source("    for (j = 1; j <= n; j++) sum += j;\n", before_return=CHANGE)},
     [{"x.c", "y.c"}], [], 1),
    ("three who share one answer are a group",
     {"orig.c": source(ORIGINAL, ORIGINAL_SLOT), "spaced.c": source(SPACED, ORIGINAL_SLOT),
      "renamed.c": source(RENAMED, ORIGINAL_SLOT)},
     [{"orig.c", "spaced.c"}, {"orig.c", "renamed.c"}, {"spaced.c", "renamed.c"}],
     [{"orig.c", "spaced.c", "renamed.c"}], 1),
    ("identical copies are one group, byte-identical or not",
     {"c1.c": source(ORIGINAL, ORIGINAL_SLOT), "c2.c": source(ORIGINAL, ORIGINAL_SLOT),
      "c3.c": source(ORIGINAL, ORIGINAL_SLOT), "spaced.c": source(SPACED, ORIGINAL_SLOT)},
     [{"c1.c", "c2.c"}, {"c1.c", "c3.c"}, {"c2.c", "c3.c"}, {"c1.c", "spaced.c"}, {"c2.c", "spaced.c"},
      {"c3.c", "spaced.c"}],
     [{"c1.c", "c2.c", "c3.c", "spaced.c"}], 1),
]


def with_markers_added(submission, count, after=b"{\n"):
    """The submission with count slot markers of its own, and their slots,
    added to its fixed text after the first `after`."""
    added = "    /* userCode */\n    ;\n".encode("gbk") * count
    return submission.replace(after, after + added, 1)


# Places are the template's: markers a submission adds are changes to its
# fixed text, however many, and take no place's number.
CASES += [
    ("past a marker added before every place, a renamed copy is found",
     {"orig.c": source(ORIGINAL, ORIGINAL_SLOT),
      "copy.c": with_markers_added(source(RENAMED, ORIGINAL_SLOT), 1)},
     [{"orig.c", "copy.c"}], [], 1),
    ("beside a submission with 150 markers added, a renamed copy is found",
     {"orig.c": source(ORIGINAL, ORIGINAL_SLOT), "copy.c": source(RENAMED, ORIGINAL_SLOT),
      "markers.c": with_markers_added(source(TEXTBOOK), 150)},
     [{"orig.c", "copy.c"}], [], 1),
]


def run(tool, arguments, folder, expect):
    result = subprocess.run([tool, "similar"] + arguments, cwd=folder, capture_output=True)
    check(result.returncode == expect, "in %s, answer-audit similar %s: exit %d, expected %d: %r %r"
          % (folder, " ".join(arguments), result.returncode, expect, result.stdout[-300:], result.stderr))
    return result


def path_of(item, key):
    """The path's bytes as the report keeps them: lossless."""
    if key + "_bytes" in item:
        return bytes.fromhex(item[key + "_bytes"])
    return item[key].encode("utf-8")


def json_report(path):
    """A JSON Lines report's lines: those of pairs (and of decisions on no
    pair), and those of groups; the groups come after every pair found
    and before the decisions on no pair."""
    with open(path, encoding="utf-8") as stream:
        lines = [json.loads(line) for line in stream]
    kinds = ["group" if line.get("record") == "group" else "pair" if "rank" in line else "decision"
             for line in lines]
    check(all("record" not in line or line["record"] == "group" for line in lines), "only groups: %r" % lines)
    order = {"pair": 0, "group": 1, "decision": 2}
    check([order[kind] for kind in kinds] == sorted(order[kind] for kind in kinds),
          "pairs, then groups, then decisions on no pair: %r" % kinds)
    return [line for line in lines if "record" not in line], [line for line in lines if "record" in line]


def csv_report(data):
    """A CSV report's header, its rows of pairs (and of decisions on no
    pair), and its rows of groups (those with a group_role), which come
    last."""
    rows = csv_rows(data)
    role = rows[0].index("group_role")
    roles = [bool(row[role]) for row in rows[1:]]
    check(roles == sorted(roles), "the groups' rows after the pairs': %r" % rows)
    return rows[0], [row for row in rows[1:] if not row[role]], [row for row in rows[1:] if row[role]]


def file_lines(folder, path):
    with open(os.path.join(folder, os.fsdecode(path)), "rb") as stream:
        return [line.decode("gbk").strip() for line in stream.read().split(b"\n")]


def check_fragments(folder, pair):
    """A place that counts shows what it counts; every fragment's lines
    are the files' own lines at those numbers;
    the others that hold it are named, and hold it; its names and
    constants are named, and written on both sides."""
    for place in pair["places"]:
        check(place["fragments"] or place["evidence"] == 0,
              "a place that counts shows what it counts: %r" % place)
        for fragment in place["fragments"]:
            others = fragment["also_in"]
            check(isinstance(others, list) and len(others) == fragment["shared_by"] - 2,
                  "also_in names the others who share it: %r" % fragment)
            paths = [path_of(other, "path") for other in others]
            check(len(set(paths)) == len(paths) and not {path_of(pair, "a"), path_of(pair, "b")} & set(paths),
                  "each other once, not the pair: %r" % paths)
            if fragment["evidence"] == ["statement"]:
                for other in paths:
                    held = file_lines(folder, other)
                    check(all(shown["text"].strip() in held for shown in fragment["a_text"]),
                          "%r holds the statement: %r" % (other, fragment))
            if "name" in fragment["evidence"]:
                names = fragment.get("names", [])
                check(names and "names and constants: " + ", ".join(names) in fragment["why"] or
                      len(names) == 1 and "name or constant: " + names[0] in fragment["why"],
                      "the names shared are named: %r" % fragment)
                for side in ("a", "b"):
                    text = " ".join(shown["text"] for shown in fragment[side + "_text"])
                    check(all(name in text for name in names), "%r on side %s: %r" % (names, side, text))
    for side in ("a", "b"):
        lines = file_lines(folder, path_of(pair, side))
        for place in pair["places"]:
            for fragment in place["fragments"]:
                first, last = fragment[side + "_lines"]
                check(1 <= first <= last, "%s lines %r" % (side, fragment))
                check(fragment["shared_by"] >= 2, "shared by at least the pair: %r" % fragment)
                for shown in fragment[side + "_text"]:
                    check(first <= shown["line"] <= last, "a line outside its fragment: %r" % fragment)
                    check(shown["text"].strip() == lines[shown["line"] - 1],
                          "line %d of %s is %r, the report says %r"
                          % (shown["line"], path_of(pair, side), lines[shown["line"] - 1], shown["text"]))


def check_case(tool, directory, name, extra, pairs, groups, status):
    folder = os.path.join(directory, name.replace(" ", "-"))
    os.makedirs(folder)
    make_template(tool, folder)
    files = honest()
    files.update(extra)
    write(os.path.join(folder, "subs"), files)
    result = run(tool, ["template.c", "subs", "--json", "pairs.json", "--csv", "pairs.csv", "-j", "2"],
                 folder, status)
    reported, grouped = json_report(os.path.join(folder, "pairs.json"))
    found = [{os.path.basename(item["a"]), os.path.basename(item["b"])} for item in reported]
    check(sorted(map(sorted, found)) == sorted(map(sorted, pairs)), "%s: pairs %r" % (name, found))
    scores = [item["score"] for item in reported]
    check(scores == sorted(scores, reverse=True) and all(0.5 <= s <= 1 for s in scores),
          "%s: scores ranked within [0.5, 1]: %r" % (name, scores))
    for item in reported:
        check(item["places"], "%s: a pair with no place" % name)
        check_fragments(folder, item)
        check(item["byte_identical"] == same_bytes(folder, item), "%s: byte_identical: %r" % (name, item))
    if name.startswith("a renamed copy"):
        region = [p for p in reported[0]["places"] if p["kind"] == "region"]
        check(region and region[0]["template_line"] == REGION_FIRST_LINE - 1, "the region's place: %r" % region)
        lines = [l for f in region[0]["fragments"] for l in f["a_lines"]]
        check(min(lines) >= REGION_FIRST_LINE and max(lines) < REGION_FIRST_LINE + 8,
              "the region's fragments lie in it: %r" % lines)
    if name.startswith("a copied change"):
        kinds = [p["kind"] for p in reported[0]["places"]]
        check(kinds[0] == "fixed-text", "the change to the fixed text is the strongest place: %r" % kinds)
        check("限制" in json.dumps(reported[0], ensure_ascii=False), "the changed line's text is shown")
    check([{os.path.basename(member["path"]) for member in group["members"]} for group in grouped] == groups,
          "%s: the groups' lines name their members: %r" % (name, grouped))
    for group in grouped:
        within = [item for item in reported if item["group"] == group["group"]]
        check(group["pairs"] == len(within) and group["lowest"] == min(item["score"] for item in within) and
              group["highest"] == max(item["score"] for item in within),
              "%s: a group's pairs and scores are its pairs': %r" % (name, group))
        check(all(member["joined"] is False and member["score"] is None for member in group["members"]) and
              group["near"] == [], "%s: every member joined by its pairs: %r" % (name, group))
    if groups:
        numbers = {item["group"] for item in reported}
        check(numbers == {1}, "%s: every pair of the group says so: %r" % (name, numbers))
        check(b"group 1: %d submissions" % len(groups[0]) in result.stdout,
              "the table names the group: %r" % result.stdout)
    else:
        check(all(item["group"] is None for item in reported), "%s: no group" % name)
    with open(os.path.join(folder, "pairs.csv"), "rb") as stream:
        data = stream.read()
    check(data.startswith(b"\xef\xbb\xbfrank,score,a,b,group,"), "the CSV opens with a BOM and its header")
    header, rows, members = csv_report(data)
    check(len(rows) == len(pairs), "%s: a CSV row per pair: %r" % (name, rows))
    check(sorted((row[4], row[2], row[header.index("group_role")]) for row in members) ==
          sorted((str(n), "subs/" + member, "member") for n, group in enumerate(groups, 1) for member in group) and
          all(row[0] == row[1] == row[3] == "" for row in members),
          "%s: a CSV row per member of a group, with no rank, score or second path: %r" % (name, members))
    for row, item in zip(rows, reported):
        check(row[2] == item["a"] and row[3] == item["b"], "the CSV's pair is the JSON's: %r" % row)
        check(abs(float(row[1]) - item["score"]) < 0.006, "the same score: %r" % row)
        check(row[9] == ("yes" if item["byte_identical"] else ""), "the CSV's byte_identical: %r" % row)
    summary, notice = result.stdout.decode("utf-8").splitlines()[-2:]
    check(notice == "notice: only %d submissions: too few to tell a rare answer from a common one (under 100); "
          "read every pair whatever its score" % len(files), "a small cohort said so: %r" % notice)
    check(summary.startswith("%d submissions: %d pair" % (len(files), len(pairs))), "the summary: %r" % summary)


def check_names_shown(tool, directory):
    """Two who wrote an answer word for word, a third the same answer in
    other names, every name of it common: what the names add is counted
    with the names and constants, and shown there."""
    folder = os.path.join(directory, "names-shown")
    os.makedirs(folder)
    make_template(tool, folder)
    files = honest()
    words = "    for (%s = n; %s >= 1; %s--)\n        sum += %s * 2 + 1;\n"
    files.update({"w1.c": source(words % (("i",) * 4)), "w2.c": source(words % (("i",) * 4)),
                  "w3.c": source(words % (("j",) * 4))})
    write(os.path.join(folder, "subs"), files)
    run(tool, ["template.c", "subs", "--json", "pairs.json", "--min-score", "0.000001"], folder, 1)
    reported = json_report(os.path.join(folder, "pairs.json"))[0]
    twins = [item for item in reported
             if {os.path.basename(item["a"]), os.path.basename(item["b"])} == {"w1.c", "w2.c"}]
    check(len(twins) == 1, "the pair who wrote it word for word is scored: %r" % reported)
    names = [place for place in twins[0]["places"] if place["kind"] == "names"]
    check(names and names[0]["evidence"] > 0 and
          any("whole-answer-words" in fragment["evidence"] for fragment in names[0]["fragments"]),
          "the names place shows the answer its names came from: %r" % twins[0]["places"])
    for item in reported:
        check_fragments(folder, item)


def same_bytes(folder, pair):
    with open(os.path.join(os.fsencode(folder), path_of(pair, "a")), "rb") as a, \
            open(os.path.join(os.fsencode(folder), path_of(pair, "b")), "rb") as b:
        return a.read() == b.read()


def check_crowds(tool, directory):
    """Identical files in cohorts too small to tell rarity, and many blank
    submissions among honest ones."""
    for copies, others in ((2, 0), (3, 0), (2, 1)):
        folder = os.path.join(directory, "alone-%d-%d" % (copies, others))
        os.makedirs(folder)
        make_template(tool, folder)
        files = {"copy-%d.c" % k: source(ORIGINAL, ORIGINAL_SLOT) for k in range(copies)}
        files.update({"other-%d.c" % k: source(RENAMED, "    sum = sum - 1;") for k in range(others)})
        write(os.path.join(folder, "subs"), files)
        result = run(tool, ["template.c", "subs", "--json", "pairs.json", "--csv", "pairs.csv", "--html", "report"],
                     folder, 1)
        with open(os.path.join(folder, "report", "index.html"), encoding="utf-8") as stream:
            index = stream.read()
        check(index.count('<span class="identical">byte-identical</span>') == copies * (copies - 1) // 2 + 1,
              "the HTML index labels each pair and the group: %r" % index)
        with open(os.path.join(folder, "report", "pages", "00001.html"), encoding="utf-8") as stream:
            check("<strong>Byte-identical</strong>" in stream.read(), "the pair's page says so")
        check(b"rarity cannot be told" in result.stderr or copies + others == 3, "the warning: %r" % result.stderr)
        reported, grouped = json_report(os.path.join(folder, "pairs.json"))
        check(len(reported) == copies * (copies - 1) // 2, "every pair of copies: %r" % reported)
        check(len(grouped) == 1 and grouped[0]["byte_identical"] is True and
              sorted(member["path"] for member in grouped[0]["members"]) ==
              sorted("subs/copy-%d.c" % k for k in range(copies)), "the copies' group: %r" % grouped)
        for item in reported:
            check("copy-" in item["a"] and "copy-" in item["b"], "only the copies: %r" % item)
            check(item["byte_identical"] is True and item["identical_answers"] is True, "named so: %r" % item)
            check(item["group"] == 1 and item["group_byte_identical"] is True, "one group: %r" % item)
            check(item["score"] >= 0.5, "reported as copies: %r" % item)
        with open(os.path.join(folder, "pairs.csv"), "rb") as stream:
            header, rows, members = csv_report(stream.read())
        check(header[-6:] == ["identical_answers", "byte_identical", "decision", "note", "group_role",
                              "score_against_group"], "the CSV's header: %r" % header)
        check(all(row[-6:] == ["yes", "yes", "", "", "", ""] for row in rows) and len(rows) == len(reported),
              "the CSV's rows: %r" % rows)
        check(sorted(row[2] for row in members) == sorted("subs/copy-%d.c" % k for k in range(copies)),
              "the CSV's group: %r" % members)
        lines = result.stdout.decode("utf-8").splitlines()
        check(sum(line.endswith("(byte-identical)") for line in lines) == len(reported), "the table: %r" % lines)
        check("group 1: %d submissions, byte-identical, " % copies in result.stdout.decode("utf-8"),
              "the table's group: %r" % lines)
    folder = os.path.join(directory, "blank")
    os.makedirs(folder)
    make_template(tool, folder)
    with open(os.path.join(folder, "template.c"), "rb") as stream:
        blank = stream.read()
    write(os.path.join(folder, "subs"), dict(honest(), **{"blank-%d.c" % k: blank for k in range(4)}))
    result = run(tool, ["template.c", "subs", "--json", "-"], folder, 0)
    check(result.stdout == b"", "blank submissions are never copies: %r" % result.stdout[:300])


def check_hostile_names(tool, directory):
    folder = os.path.join(directory, "hostile")
    os.makedirs(folder)
    make_template(tool, folder)
    hostile = {
        b"=cmd|'calc'!A0.c": source(ORIGINAL, ORIGINAL_SLOT),
        b"\x1b[31mred\x1b]0;title\x07.c": source(SPACED, ORIGINAL_SLOT),
        "张三.c".encode("gbk"): source(RENAMED, ORIGINAL_SLOT),
    }
    for name, content in hostile.items():
        with open(os.path.join(os.fsencode(folder), name), "wb") as out:
            out.write(content)
    write(os.path.join(folder, "subs"), honest())
    names = [os.fsdecode(name) for name in hostile]
    result = run(tool, ["template.c"] + names + ["subs", "--json", "pairs.json", "--csv", "pairs.csv"],
                 folder, 1)
    check(b"\x1b" not in result.stdout and b"\x07" not in result.stdout, "no escape reaches the terminal")
    reported, grouped = json_report(os.path.join(folder, "pairs.json"))
    paths = {path_of(item, key) for item in reported for key in ("a", "b")}
    check({path_of(member, "path") for group in grouped for member in group["members"]} == paths,
          "the group's members kept byte for byte: %r" % grouped)
    check(paths == set(hostile), "every name kept byte for byte: %r" % paths)
    # The same paths, byte for byte, as the audit writes them.
    audit = subprocess.run([tool, "submissions", "template.c"] + names + ["--json", "-"], cwd=folder,
                           capture_output=True)
    audited = {path_of(json.loads(line), "path") for line in audit.stdout.decode("utf-8").splitlines()}
    check(audited == paths, "the audit's paths: %r" % audited)
    check(any("_bytes" in key for item in reported for key in item), "the GBK name carries its bytes")
    with open(os.path.join(folder, "pairs.csv"), "rb") as stream:
        rows = csv_rows(stream.read())
    cells = [cell for row in rows[1:] for cell in row[2:4]]
    check("'=cmd|'calc'!A0.c" in cells, "a name a spreadsheet would run is defused: %r" % cells)
    check("张三.c" in cells, "the GBK name decoded: %r" % cells)


def check_errors(tool, directory):
    folder = os.path.join(directory, "errors")
    os.makedirs(folder)
    make_template(tool, folder)
    write(os.path.join(folder, "subs"), honest())
    result = run(tool, ["missing.c", "subs"], folder, 2)
    check(b"missing.c" in result.stderr, "the missing template is named: %r" % result.stderr)
    before = open(os.path.join(folder, "subs", "textbook-1.c"), "rb").read()
    run(tool, ["template.c", "subs", "--json", "subs/textbook-1.c"], folder, 2)
    check(open(os.path.join(folder, "subs", "textbook-1.c"), "rb").read() == before,
          "a report over a submission is refused and the submission untouched")
    os.makedirs(os.path.join(folder, "empty"))
    run(tool, ["template.c", "empty"], folder, 2)
    run(tool, ["template.c", "subs", "--min-score", "1.5"], folder, 2)
    # A submission whose fingerprints need more room than its job's share of
    # --memory (its audit fits: 5,000 statements, 217 KB) is named as not
    # compared, exit 2; given room, it is compared like any other.
    statements = "".join("    sum = sum * %d + n %% %d - i * %d;\n" % (k, k + 7, k + 3) for k in range(5000))
    write(os.path.join(folder, "large"), dict(honest(), **{"large.c": source(statements)}))
    result = run(tool, ["template.c", "large", "--memory", "10", "-j", "1"], folder, 2)
    check(b"cannot compare large/large.c: too large to compare within the memory budget" in result.stderr,
          "the submission not compared is named: %r" % result.stderr)
    check(result.stderr.count(b"cannot compare") == 1, "only it: %r" % result.stderr)
    check(b"could not be compared" in result.stdout + result.stderr, "the summary counts it: %r" % result.stdout)
    result = run(tool, ["template.c", "large", "--memory", "64", "-j", "1"], folder, 0)
    check(b"cannot compare" not in result.stderr, "given room, it is compared: %r" % result.stderr)
    # Everything may be looked at: --min-score 0 reports the textbook pairs too.
    result = run(tool, ["template.c", "subs", "--min-score", "0", "--top", "3", "--json", "-"], folder, 1)
    check(len([line for line in result.stdout.splitlines() if b'"record"' not in line]) == 3,
          "--top keeps 3: %r" % result.stdout[:300])
    check(b"past --top" in result.stderr, "the summary says more were found: %r" % result.stderr)

def csv_rows(data):
    """The rows of a CSV report's bytes (UTF-8 with a byte-order mark)."""
    check(data.startswith(b"\xef\xbb\xbf"), "the CSV begins with a byte-order mark")
    return list(csv.reader(io.StringIO(data[3:].decode("utf-8"), newline="")))


def saved(rows, encoding, line_end):
    """Rows as a spreadsheet saves them: quoted where needed, in encoding."""
    out = io.StringIO()
    csv.writer(out, lineterminator=line_end).writerows(rows)
    return out.getvalue().encode(encoding)


def check_decisions(tool, directory):
    folder = os.path.join(directory, "decisions")
    os.makedirs(folder)
    make_template(tool, folder)
    write(os.path.join(folder, "subs"), dict(honest(), **{
        "orig.c": source(ORIGINAL, ORIGINAL_SLOT), "spaced.c": source(SPACED, ORIGINAL_SLOT),
        "renamed.c": source(RENAMED, ORIGINAL_SLOT)}))
    run(tool, ["template.c", "subs", "--csv", "first.csv"], folder, 1)
    with open(os.path.join(folder, "first.csv"), "rb") as stream:
        rows = csv_rows(stream.read())
    header = rows[0]
    column = {name: header.index(name) for name in ("score", "a", "b", "group", "decision", "note")}
    check(len(rows) == 7 and all(row[column["decision"]] == row[column["note"]] == "" for row in rows[1:]),
          "three pairs and the three members of their group, none decided: %r" % rows)

    def row_of(rows, first, second):
        for row in rows[1:]:
            if {row[column["a"]], row[column["b"]]} == {"subs/" + first, "subs/" + second}:
                return row
        fail("no row for %s and %s in %r" % (first, second, rows))

    note = '同一份答案, 连注释都一样: "见第8行"\r\n<b>第二行</b> \x1b[31m'
    row_of(rows, "orig.c", "spaced.c")[column["decision"]] = " Copied "
    row_of(rows, "orig.c", "spaced.c")[column["note"]] = note
    row_of(rows, "renamed.c", "spaced.c")[column["decision"]] = "NOT COPIED"
    row_of(rows, "renamed.c", "spaced.c")[column["note"]] = "各自写的"
    # Decided on other evidence: the score the decision was made on moved.
    row_of(rows, "orig.c", "renamed.c")[column["decision"]] = "undecided"
    row_of(rows, "orig.c", "renamed.c")[column["score"]] = "0.40"
    # A pair of a submission no longer given: its decision is kept.
    gone = [""] * len(header)
    gone[column["score"]], gone[column["a"]], gone[column["b"]] = "0.80", "subs/gone.c", "subs/orig.c"
    gone[column["decision"]], gone[column["note"]] = "copied", "迟交"
    rows.append(gone)
    # Columns reordered and one added, as staff may in a spreadsheet.
    rows = [row[::-1] + ["checked by"] for row in rows]
    with open(os.path.join(folder, "decided.csv"), "wb") as out:
        out.write(saved(rows, "gbk", "\r\n"))
    result = run(tool, ["template.c", "subs", "--decisions", "decided.csv", "--csv", "second.csv",
                        "--json", "second.json", "--html", "html"], folder, 1)
    table = result.stdout.decode("utf-8")
    check(b"\x1b" not in result.stdout, "no escape from a note reaches the terminal")
    check("      decided copied: 同一份答案, 连注释都一样: \"见第8行\"␍␊<b>第二行</b> ␛[31m\n" in table,
          "the table shows the decision and its note: %r" % table)
    check("      decided undecided (decided at 0.40, now 0.71)\n" in table, "a moved score is told: %r" % table)
    apart = table.index("decided not copied, in no group:\n")
    check(table.index("group 1:") < apart < table.index("renamed.c  ~  subs/spaced.c"),
          "the pair decided not copied is listed apart, after the groups: %r" % table)
    check("decisions on pairs not found in this run:\n    subs/gone.c  ~  subs/orig.c  decided copied: 迟交 "
          "(line 9 of the decisions)" in table,
          "the decision on no pair is listed, at its line (after the group's three rows; the note above spans two): %r"
          % table)
    check("3 decided (1 not copied), 1 decision on pairs not found" in result.stderr.decode() + table,
          "the summary counts the decisions")
    lines, grouped = json_report(os.path.join(folder, "second.json"))
    check([sorted(member["path"] for member in group["members"]) for group in grouped] ==
          [["subs/orig.c", "subs/renamed.c", "subs/spaced.c"]] and grouped[0]["pairs"] == 2,
          "the group, joined by the two pairs not set apart: %r" % grouped)
    check([(item["found"], item["decision"]) for item in lines] ==
          [(True, "copied"), (True, "undecided"), (True, "not copied"), (False, "copied")],
          "the JSON lines in order, the pair not copied after the others: %r" % lines)
    check(lines[0]["note"] == note and lines[0]["score_moved"] is False and lines[0]["group"] == 1,
          "the note kept exactly: %r" % lines[0])
    check(lines[1]["score_moved"] is True and lines[1]["decided_score"] == 0.4, "moved: %r" % lines[1])
    check(lines[2]["group"] is None and lines[2]["rank"] == 3, "not copied joins no group: %r" % lines[2])
    check(lines[3]["a"] == "subs/gone.c" and lines[3]["decisions_line"] == 9 and lines[3]["decided_score"] == 0.8,
          "the decision on no pair: %r" % lines[3])
    with open(os.path.join(folder, "html", "index.html"), encoding="utf-8") as stream:
        page = stream.read()
    check("&lt;b&gt;第二行&lt;/b&gt;" in page and "<b>第二行" not in page and "\x1b" not in page,
          "the note escaped in the HTML report")
    check(page.index("<h2>Decided not copied</h2>") < page.index("各自写的") and "迟交" in page,
          "the HTML report lists the pair not copied apart, and the decision on no pair")
    with open(os.path.join(folder, "second.csv"), "rb") as stream:
        data = stream.read()
    second = csv_rows(data)
    check(second[0][-5:] == ["decision", "note", "since_decision", "group_role", "score_against_group"],
          "the CSV's header: %r" % second[0])
    _, pair_rows, member_rows = csv_report(data)
    check([row[-5:-2] for row in pair_rows] ==
          [["copied", note, ""], ["undecided", "", "score was 0.40"], ["not copied", "各自写的", ""],
           ["copied", "迟交", "not found in this run"]], "the CSV's decisions: %r" % second)
    check(sorted(row[2] for row in member_rows) == ["subs/orig.c", "subs/renamed.c", "subs/spaced.c"] and
          all(row[-5:] == ["", "", "", "member", ""] for row in member_rows), "the CSV's group: %r" % member_rows)
    # Given back as UTF-8 without a byte-order mark, LF: the same decisions,
    # the one on no pair too, now decided at the score shown.
    with open(os.path.join(folder, "again.csv"), "wb") as out:
        out.write(saved(second, "utf-8", "\n"))
    result = run(tool, ["template.c", "subs", "--decisions", "again.csv", "--csv", "third.csv"], folder, 1)
    with open(os.path.join(folder, "third.csv"), "rb") as stream:
        _, third, _ = csv_report(stream.read())
    check([row[-5:-2] for row in third] ==
          [["copied", note, ""], ["undecided", "", ""], ["not copied", "各自写的", ""],
           ["copied", "迟交", "not found in this run"]], "decisions kept from run to run: %r" % third)
    # A broken decisions file: the line named, exit 2, no report written.
    with open(os.path.join(folder, "broken.csv"), "wb") as out:
        out.write(saved([header, ["1", "0.9", "subs/orig.c", "subs/spaced.c"] + [""] * 6 + ["maybe", ""]],
                        "utf-8", "\r\n"))
    with open(os.path.join(folder, "kept.csv"), "wb") as out:
        out.write(b"earlier")
    result = run(tool, ["template.c", "subs", "--decisions", "broken.csv", "--csv", "kept.csv",
                        "--json", "new.json"], folder, 2)
    check(b'decisions file broken.csv, line 2: the decision "maybe" is none of' in result.stderr,
          "the line named: %r" % result.stderr)
    check(result.stdout == b"" and not os.path.exists(os.path.join(folder, "new.json")) and
          open(os.path.join(folder, "kept.csv"), "rb").read() == b"earlier", "nothing written")
    run(tool, ["template.c", "subs", "--decisions", "missing.csv"], folder, 2)


def renamed_original(first, second):
    """ORIGINAL with its two variables named first and second: an answer
    that similar reads as ORIGINAL's once names are set aside."""
    return (ORIGINAL.replace("acc", second).replace("k ", first + " ").replace("k;", first + ";")
            .replace("(k", "(" + first).replace("* k", "* " + first))


def check_past(tool, directory):
    folder = os.path.join(directory, "past")
    os.makedirs(folder)
    make_template(tool, folder)
    # Two earlier years' folders given with --past: in one, ORIGINAL and a
    # re-spaced copy of it (two earlier submissions, never paired with
    # each other) and a file that does not fit the template (named as not
    # compared); in the other, ORIGINAL's answer written by five under
    # names of their own (popular then).
    last = {"old-" + name: content for name, content in honest().items()}
    last.update({"old-orig.c": source(ORIGINAL, ORIGINAL_SLOT), "old-spaced.c": source(SPACED, ORIGINAL_SLOT),
                 "other-exam.c": b"int main(void) { return 0; }\n"})
    write(os.path.join(folder, "2025"), last)
    popular = {"pop-%d.c" % n: source(renamed_original(*names), ORIGINAL_SLOT)
               for n, names in enumerate([("a", "b"), ("p", "q"), ("u", "w"), ("s", "t"), ("x", "y")])}
    write(os.path.join(folder, "2024"), dict({"old-" + name: content for name, content in honest().items()},
                                             **popular))
    # This year: a renamed copy of last year's answer; and two who share an
    # answer that was popular the year before.
    write(os.path.join(folder, "copy"), dict(honest(), **{"copy.c": source(RENAMED, ORIGINAL_SLOT)}))
    write(os.path.join(folder, "pair"), dict(honest(), **{
        "a.c": source(ORIGINAL.replace("acc", "r"), ORIGINAL_SLOT),
        "b.c": source(renamed_original("v", "z"), ORIGINAL_SLOT)}))
    before = {name: open(os.path.join(folder, "2025", name), "rb").read() for name in last}

    result = run(tool, ["template.c", "copy", "--past", "2025", "--json", "copy.json", "--csv", "copy.csv",
                        "--html", "html"], folder, 1)
    lines, grouped = json_report(os.path.join(folder, "copy.json"))
    check([{member["path"]: member["past"] for member in group["members"]} for group in grouped] ==
          [{"copy/copy.c": None, "2025/old-orig.c": "2025", "2025/old-spaced.c": "2025"}],
          "the group's lines label its earlier year's members: %r" % grouped)
    check(lines and all(not (item["a_past"] and item["b_past"]) for item in lines),
          "no pair of two earlier submissions: %r" % lines)
    check(all(item["a"].startswith("copy/") for item in lines), "the current side first: %r" % lines)
    found = {item["b"]: item for item in lines}
    check(set(found) == {"2025/old-orig.c", "2025/old-spaced.c"} and
          all(item["b_past"] == "2025" and item["a"] == "copy/copy.c" for item in lines),
          "the copy of last year's answer found, labelled with its folder: %r" % lines)
    table = result.stdout.decode("utf-8")
    check("copy/copy.c  ~  2025/old-orig.c  [b, earlier year: 2025]\n" in table, "the table's label: %r" % table)
    check("    2025/old-orig.c  [earlier year: 2025]\n" in table, "the group's label: %r" % table)
    check("and 20 of earlier years" in table, "the summary counts them: %r" % table)
    check(b"not compared: 2025/other-exam.c (earlier year): does not fit the template: 5 of its markers are "
          b"missing" in result.stderr, "the misfit named: %r" % result.stderr)
    with open(os.path.join(folder, "copy.csv"), "rb") as stream:
        header, rows, members = csv_report(stream.read())
    check(header[-3:] == ["past", "group_role", "score_against_group"] and
          all(row[-3] == "b from 2025" for row in rows), "the CSV: %r" % rows)
    check(sorted((row[2], row[-3]) for row in members) ==
          [("2025/old-orig.c", "a from 2025"), ("2025/old-spaced.c", "a from 2025"), ("copy/copy.c", "")],
          "the CSV's group labels its earlier year's members: %r" % members)
    with open(os.path.join(folder, "html", "index.html"), encoding="utf-8") as stream:
        check('<span class="past">(earlier year: 2025)</span>' in stream.read(), "the HTML report's label")

    # Rarity is counted over both years: what five wrote in 2024 is no
    # evidence for this year's pair, though it makes one without them.
    run(tool, ["template.c", "pair", "--json", "-"], folder, 1)
    result = run(tool, ["template.c", "pair", "--past", "2024", "--past", "2025", "--json", "-"], folder, 0)
    check(result.stdout == b"", "an answer popular the year before is no evidence: %r" % result.stdout[:300])

    # Nothing is ever written into an earlier year's folder, and the years
    # are given apart.
    for arguments in (["--csv", "2025/pairs.csv"], ["--html", "2025/html"], ["--json", "2025/old-orig.c"]):
        result = run(tool, ["template.c", "copy", "--past", "2025"] + arguments, folder, 2)
        check(b"never written into" in result.stderr, "refused: %r" % result.stderr)
    run(tool, ["template.c", "copy", "--past", "copy"], folder, 2)
    run(tool, ["template.c", "2025", "--past", "2025/old-orig.c"], folder, 2)
    run(tool, ["template.c", "copy", "--past", "2025", "--past", "./2025/"], folder, 2)
    check(sorted(os.listdir(os.path.join(folder, "2025"))) == sorted(last) and
          all(open(os.path.join(folder, "2025", name), "rb").read() == content for name, content in before.items()),
          "the earlier year's folder untouched")


def check_ring(tool, directory):
    """Four who copied one answer word for word (a crowd), and a fifth who
    renamed it: pair by pair the answer looks shared by five, and the fifth
    is under the cut; weighed against the four as one author, it joins."""
    folder = os.path.join(directory, "ring")
    os.makedirs(folder)
    make_template(tool, folder)
    ring = {"copy-%d.c" % n: source(ORIGINAL if n % 2 else SPACED, ORIGINAL_SLOT) for n in range(4)}
    ring["renamed.c"] = source(RENAMED, ORIGINAL_SLOT)
    write(os.path.join(folder, "subs"), dict(honest(), **ring))
    result = run(tool, ["template.c", "subs", "--json", "pairs.json", "--csv", "pairs.csv", "--html", "html"],
                 folder, 1)
    reported, grouped = json_report(os.path.join(folder, "pairs.json"))
    paired = {item[key] for item in reported for key in ("a", "b")}
    check("subs/renamed.c" not in paired, "pair by pair, the renamed copy is under the cut: %r" % paired)
    table = result.stdout.decode("utf-8")
    check("group 1: 5 submissions, 6 pairs scoring 0.99 to 0.99\n" in table, "one group of five: %r" % table)
    joined = re.search(r"\n    subs/renamed\.c  \(joined: (0\.\d\d) against the group as one author\)\n", table)
    check(joined, "the renamed copy joined: %r" % table)
    # Its pair-less membership in the files too: the same score as the table's.
    check(len(grouped) == 1 and grouped[0]["pairs"] == 6 and grouped[0]["near"] == [],
          "one group in the JSON Lines: %r" % grouped)
    members = {member["path"]: member for member in grouped[0]["members"]}
    check(sorted(members) == sorted("subs/" + name for name in ring), "its members: %r" % members)
    renamed = members["subs/renamed.c"]
    check(renamed["joined"] is True and "%.2f" % renamed["score"] == joined.group(1) and
          renamed["evidence"] > 0, "joined, at the table's score: %r" % renamed)
    check(all(member["joined"] is False and member["score"] is None and member["evidence"] is None
              for path, member in members.items() if path != "subs/renamed.c"),
          "the others by their pairs: %r" % members)
    with open(os.path.join(folder, "pairs.csv"), "rb") as stream:
        header, rows, member_rows = csv_report(stream.read())
    check(len(rows) == 6 and sorted((row[2], row[4], row[-2], row[-1]) for row in member_rows) ==
          sorted(("subs/" + name, "1", "joined" if name == "renamed.c" else "member",
                  joined.group(1) if name == "renamed.c" else "") for name in ring),
          "the CSV's group rows: %r" % member_rows)
    with open(os.path.join(folder, "html", "index.html"), encoding="utf-8") as stream:
        check('<code>subs/renamed.c</code> <span class="joined">(joined: ' in stream.read(),
              "the HTML report's group lists it")
    # The least --memory in which the run finishes finds the same group; a
    # MiB less ends it with its message, nothing written, an earlier report
    # in the way left as it was.
    reports = ["--json", "tight.json", "--csv", "tight.csv", "--html", "tight"]
    least = next(mib for mib in range(1, 257)
                 if subprocess.run([tool, "similar", "template.c", "subs", "--memory", str(mib), "--json", "-"],
                                   cwd=folder, capture_output=True).returncode == 1)
    check(least > 1, "the cohort needs more than a MiB: %d" % least)
    result = run(tool, ["template.c", "subs", "--memory", str(least)] + reports, folder, 1)
    check("group 1: 5 submissions, 6 pairs scoring 0.99 to 0.99\n" in result.stdout.decode("utf-8"),
          "in the least memory, the same group: %r" % result.stdout)
    for name in ("tight.json", "tight.csv"):
        os.remove(os.path.join(folder, name))
    shutil.rmtree(os.path.join(folder, "tight"))
    with open(os.path.join(folder, "tight.csv"), "wb") as out:
        out.write(b"earlier")
    result = run(tool, ["template.c", "subs", "--memory", str(least - 1)] + reports, folder, 2)
    check(re.search(rb"does not fit in the memory given: give more with --memory|within the memory budget",
                    result.stderr), "the memory is named: %r" % result.stderr)
    check(result.stdout == b"" and not os.path.exists(os.path.join(folder, "tight.json")) and
          not os.path.exists(os.path.join(folder, "tight")) and
          open(os.path.join(folder, "tight.csv"), "rb").read() == b"earlier", "nothing written")


def main():
    tool = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as directory:
        for name, extra, pairs, groups, status in CASES:
            check_case(tool, directory, name, extra, pairs, groups, status)
        check_crowds(tool, directory)
        check_names_shown(tool, directory)
        check_hostile_names(tool, directory)
        check_errors(tool, directory)
        check_decisions(tool, directory)
        check_past(tool, directory)
        check_ring(tool, directory)
    print("similar: %d cohorts, hostile names, errors, decisions, earlier years and a ring checked" % len(CASES))


main()
