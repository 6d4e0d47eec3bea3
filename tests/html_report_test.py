"""The staff's HTML report, opened in a real browser (headless Chromium):
the rendered index holds every submission with its status, filters that
show what needs a look or has a flag (the counts at the top are links to
them), and a legend of statuses and flags; each page names its submission
and status, steps to the previous and next submission to look at, lines
side by side with the changed characters marked, and hidden text on its
line; GBK names read as Chinese. Hostile bytes from a submission or a path
show as text and run nothing; the report folder is written only where it
may be; filtering 10,000 rows takes under half a second. Screenshots of
the index and of pages go to the build folder.

Usage: html_report_test.py ANSWER_AUDIT SCREENSHOT_FOLDER
Exits 77 (skipped) with a notice where Chromium cannot start at all.
"""
import csv
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "model"))
from browser_pages import Document, start_browser  # noqa: E402
from report_checks import check, fail  # noqa: E402

HOLDER = "_" * 30
HOSTILE_LINE = "    return 0; </script><script>document.title='pwned'</script><img src=x onerror=\"document.title='pwned'\">"
TITLE = "/* 考试题目：求和 */"
TEMPLATE = (TITLE + "\nint main(void)\n{\n/* User Code Begin(Limit: lines<=2, lineLen<=40) */\n\n\n"
            "/* User Code End */\n    /* userCode(<32字符) */\n    " + HOLDER + "\n    return 0;\n}\n"
            "/* Program End */\n")


def answer(region="    f();\n", slot="g();", ret="    return 0;", title=TITLE):
    return (title + "\nint main(void)\n{\n/* User Code Begin(Limit: lines<=2, lineLen<=40) */\n" + region
            + "/* User Code End */\n    /* userCode(<32字符) */\n    " + slot + "\n" + ret
            + "\n}\n/* Program End */\n").encode("gbk", "surrogateescape")


GBK_NAME = "k-王芳.c".encode("gbk")  # as a zip made on Chinese Windows names it
HOSTILE_NAME = "f-\"quoted\" 'name' <b>x<i> javascript:alert(1).c".encode()

# file name (bytes) -> (content, status, flagged)
SUBMISSIONS = {
    b"a-clean.c": (answer(region="\n"), "clean", False),
    b"b-limits.c": (answer(region="a();\nb();\nc();\n"), "limits", False),
    b"c-changed.c": (answer(title="/* 考试题目：求积 */"), "changed", False),
    b"d-hostile.c": (answer(ret=HOSTILE_LINE), "changed", False),
    b"e-not-gbk.c": (answer().replace(b"return 0;", b"return 0; /* \xff */"), "changed", True),
    HOSTILE_NAME: (answer(), "clean", False),
    b"g-colon.c": (answer(title="/* 考试题目: 求和 */"), "changed", False),
    b"h-blank.c": (answer(ret="    return0;"), "changed", False),
    b"i-nul.c": (answer(ret="    return 0;\0return 1060;"), "hidden", True),
    b"j-mixed.c": (answer().replace(b"int main(void)\n", b"int main(void)\r\n"), "clean", True),
    GBK_NAME: (answer(ret="    return 1;"), "changed", False),
    b"l-nul-long.c": (answer(region="    " + "x" * 40 + ";\0hidden();\n"), "hidden", True),
}
NAMES = sorted(SUBMISSIONS)
BLANK_PLACES = {b"a-clean.c": 1}  # its region left empty


def shown_path(name):
    return "subs/" + name.decode("gbk" if name == GBK_NAME else "utf-8")


def audit(tool, arguments, expect):
    result = subprocess.run([tool, "submissions"] + arguments, capture_output=True)
    check(result.returncode == expect, "answer-audit %s: exit %d, expected %d: %r"
          % (" ".join(arguments), result.returncode, expect, result.stderr))
    return result


def submission_rows(document):
    return [row for row in document.rows if row[0].get("class", "").startswith("status-")]


def check_index(browser, report, first_findings):
    """Rows, flagged rows, first findings as the CSV has them, counts as
    links, the legend and the filters."""
    index_path = os.path.join(report, "index.html")
    index = Document(browser.dom(index_path))
    check(index.title == "answer-audit report", "the index's title: %r" % index.title)
    rows = submission_rows(index)
    check(len(rows) == len(NAMES), "%d rows for %d submissions" % (len(rows), len(NAMES)))
    for name, (attributes, cells) in zip(NAMES, rows):
        _, status, flagged = SUBMISSIONS[name]
        check(cells[0] == status, "%r: status %r" % (name, cells[0]))
        check(attributes["class"] == "status-" + status + (" flagged" if flagged else ""),
              "%r: the row's class %r marks its flags" % (name, attributes["class"]))
        check(cells[6] == shown_path(name), "%r: the path cell shows %r" % (name, cells[6]))
        check(cells[4] == str(BLANK_PLACES.get(name, 0)), "%r: %r blank places" % (name, cells[4]))
        finding = first_findings[shown_path(name)]
        check(cells[7] == finding and (finding != "") == (status != "clean"),
              "%r: the first finding %r, as in the CSV: %r" % (name, cells[7], finding))
    check(not any("\\x" in cells[6] for _, cells in rows), "every name read as characters")
    links = [attributes.get("href") for tag, attributes in index.elements
             if tag == "a" and not attributes.get("href", "").startswith("#")]
    check(all(link.startswith("pages/") and link.endswith(".html") for link in links),
          "links stay inside the report: %r" % links)
    looked = [name for name in NAMES if SUBMISSIONS[name][1] != "clean" or SUBMISSIONS[name][2]]
    check(len(links) == len(looked), "a page for each submission to look at: %r" % links)
    check(not any(tag in ("b", "i") for tag, _ in index.elements), "no element from a file name")

    # The counts at the top are links to their filters.
    counts = [(attributes["href"], text) for attributes, text in index.anchors
              if attributes.get("href", "").startswith("#")]
    expected = [("#", "%d submissions" % len(NAMES)), ("#status=look", "to look at %d" % len(looked)),
                ("#status=clean", "clean 3"), ("#status=limits", "limits 1"), ("#status=changed", "changed 6"),
                ("#status=hidden", "hidden 2"), ("#flag=any", "with flags 4"),
                ("#blank=any", "with blank places %d" % len(BLANK_PLACES))]
    check(counts == expected, "the counts link to their filters: %r" % counts)

    # The legend: every status and every flag, each with a sentence.
    terms, meanings = index.of("dt"), index.of("dd")
    check(len(terms) == len(meanings), "a meaning for each term")
    legend = dict(zip(terms, meanings))
    for term in ["clean", "limits", "changed", "limits-and-changed", "hidden", "unreadable", "skipped",
                 "nul", "ctrl-z", "long-line", "invalid-gbk", "utf8", "bom", "mixed-line-ends", "empty"]:
        check(term in legend and len(legend[term]) > 30 and legend[term].endswith("."),
              "the legend says what %s means: %r" % (term, legend.get(term)))
    check("NUL" in legend["nul"] and "Ctrl-Z" in legend["ctrl-z"] and "UTF-8" in legend["utf8"],
          "each flag explained in its own terms: %r" % legend)

    # The filters, as the counts' links set them: the rows left shown.
    def shown_rows(fragment):
        document = Document(browser.dom(index_path, fragment))
        return [cells[6] for attributes, cells in submission_rows(document) if "hidden" not in attributes]

    def paths(predicate):
        return [shown_path(name) for name in NAMES if predicate(*SUBMISSIONS[name][1:])]
    filters = [
        ("#status=look", paths(lambda status, flagged: status != "clean" or flagged)),
        ("#status=changed", paths(lambda status, flagged: status == "changed")),
        ("#flag=any", paths(lambda status, flagged: flagged)),
        ("#flag=none", paths(lambda status, flagged: not flagged)),
        ("#flag=mixed-line-ends", [shown_path(b"j-mixed.c")]),
        ("#status=look&flag=nul", [shown_path(b"i-nul.c"), shown_path(b"l-nul-long.c")]),
        ("#status=clean&flag=any", [shown_path(b"j-mixed.c")]),
        ("#path=%E7%8E%8B", [shown_path(GBK_NAME)]),  # 王, typed into the path filter
        ("#blank=any", [shown_path(name) for name in NAMES if name in BLANK_PLACES]),
        ("#status=clean&blank=none", paths(lambda status, flagged: status == "clean")[1:]),
        ("#", paths(lambda status, flagged: True)),
    ]
    for fragment, expected_paths in filters:
        kept = shown_rows(fragment)
        check(kept == expected_paths, "filter %s shows %r, expected %r" % (fragment, kept, expected_paths))
    return index, rows


def check_pages(browser, report, index):
    """Each page: title, heading, steps; the marks, hidden text, a GBK name."""
    pages = {}
    hrefs = [attributes["href"] for attributes, text in index.anchors if attributes["href"].startswith("pages/")]
    looked = [name for name in NAMES if SUBMISSIONS[name][1] != "clean" or SUBMISSIONS[name][2]]
    check(len(hrefs) == len(looked), "pages: %r" % hrefs)
    for position, (name, href) in enumerate(zip(looked, hrefs)):
        path = os.path.join(report, href)
        page = Document(browser.dom(path))
        pages[name] = (path, page)
        status = SUBMISSIONS[name][1]
        check(page.title == "%s: %s – answer-audit" % (shown_path(name), status),
              "the page's title names the submission and its status: %r" % page.title)
        check(page.h1 == "%s %s" % (shown_path(name), status), "the heading: %r" % page.h1)
        # Steps to the previous and next submission to look at, at the top
        # and the bottom; none before the first nor after the last.
        previous = [os.path.basename(hrefs[position - 1])] * 2 if position > 0 else []
        following = [os.path.basename(hrefs[position + 1])] * 2 if position + 1 < len(hrefs) else []
        check(page.links("prev") == previous and page.links("next") == following,
              "%s: steps %r and %r, expected %r and %r" % (href, page.links("prev"), page.links("next"),
                                                           previous, following))
        check(any("j" in keys and "k" in keys for keys in page.of("keys")), "the keys are shown: %r" % page.of("keys"))
        scripts = [attributes for tag, attributes in page.elements if tag == "script"]
        check(scripts == [{"src": "../page.js"}], "the page runs only the report's own script: %r" % scripts)
        check(not any(tag == "img" for tag, _ in page.elements), "no image element was injected")

    # The keys follow the steps; with a modifier, a key is the browser's.
    middle = os.path.join(report, hrefs[1])
    with open(middle, encoding="utf-8") as stream:
        middle_page = stream.read()
    titles = {"prev": pages[looked[0]][1].title, "next": pages[looked[2]][1].title,
              "index": "answer-audit report", "none": pages[looked[1]][1].title}
    for key, modifier, goes in [("j", "", "next"), ("n", "", "next"), ("k", "", "prev"), ("p", "", "prev"),
                                ("i", "", "index"), ("j", "ctrlKey", "none"), ("x", "", "none")]:
        press = ("<script>setTimeout(function () { document.dispatchEvent(new KeyboardEvent('keydown', "
                 "{key: '%s', bubbles: true%s})); }, 0);</script>" % (key, (", %s: true" % modifier) if modifier else ""))
        pressed = os.path.join(report, "pages", "pressed.html")
        with open(pressed, "w", encoding="utf-8") as out:
            out.write(middle_page.replace("</body>", press + "</body>"))
        title = Document(browser.dom(pressed, settle=True)).title
        check(title == titles[goes], "%s%s on a page goes to %r, expected %r" % (modifier + "+" if modifier else "", key, title, titles[goes]))
    os.remove(pressed)

    # A full-width colon that became a colon and a blank: the changed
    # characters, whole, on both sides.
    _, colon = pages[b"g-colon.c"]
    check(colon.of("del") == ["："] and colon.of("ins") == [": "],
          "the colon's marks: %r, %r" % (colon.of("del"), colon.of("ins")))
    check(colon.of("sp") == [" "], "the blank of the change is shown: %r" % colon.of("sp"))
    # Only a blank taken out.
    _, blank = pages[b"h-blank.c"]
    check(blank.of("del") == [" "] and blank.of("ins") == [] and blank.of("sp") == [" "],
          "the blank's marks: %r, %r" % (blank.of("del"), blank.of("ins")))
    changed_line = [cells for attributes, cells in blank.rows if len(cells) == 4 and "return" in cells[1]]
    check(changed_line and changed_line[0][1] == "    return 0;" and changed_line[0][3] == "    return0;",
          "the lines keep their text: %r" % changed_line)

    # Hidden text on its line, in its own style, after the word of what hid it.
    _, hidden = pages[b"i-nul.c"]
    check(hidden.of("hider") == ["NUL"] and hidden.of("hidden-text")[-1:] == ["return 1060;"],
          "the hidden text: %r, %r" % (hidden.of("hider"), hidden.of("hidden-text")))
    hidden_rows = [cells for attributes, cells in hidden.rows if len(cells) == 3 and cells[0] == "9"]
    check(hidden_rows == [["9", "a NUL", "    return 0;NULreturn 1060;"]], "on its line: %r" % hidden_rows)
    # A violation's line with text hidden after a NUL: the same marks there.
    _, long_hidden = pages[b"l-nul-long.c"]
    violation_rows = [cells for attributes, cells in long_hidden.rows
                      if len(cells) == 3 and "x" * 40 in cells[2] and "NUL" in cells[2]]
    check(len(violation_rows) == 2 and all(cells[2] == "    " + "x" * 40 + ";NULhidden();" for cells in violation_rows),
          "the line in the violations and in the hidden text: %r" % violation_rows)
    check(long_hidden.of("hider") == ["NUL", "NUL"] and long_hidden.of("hidden-text") == ["hidden();", "hidden();"],
          "hidden text marked on both: %r %r" % (long_hidden.of("hider"), long_hidden.of("hidden-text")))

    # A limits page shows the whole place, numbered as in the file, the
    # lines the limit counts numbered as the examinee's tool counts them,
    # the violation's line marked.
    _, limits = pages[b"b-limits.c"]
    place = [(attributes.get("class", ""), cells) for attributes, cells in limits.rows
             if len(cells) == 3 and cells[0].isdigit() and (cells[1] == "" or cells[1].isdigit())]
    check(place == [("", ["4", "", "/* User Code Begin(Limit: lines<=2, lineLen<=40) */"]),
                    ("", ["5", "1", "a();"]), ("", ["6", "2", "b();"]), ("violation-line", ["7", "3", "c();"]),
                    ("", ["8", "", "/* User Code End */"])], "the limits page shows the place: %r" % place)
    # A hidden page shows the lines around the hidden one, that one marked.
    around = [(attributes.get("class", ""), cells) for attributes, cells in hidden.rows
              if len(cells) == 2 and cells[0].isdigit()]
    check([cells[0] for _, cells in around] == ["7", "8", "9", "10", "11"] and
          around[2] == ("hidden-line", ["9", "    return 0;\u2400return 1060;"]),
          "the hidden page shows the lines around: %r" % around)
    # Every page links to the view of the whole submission, every line
    # numbered as in the file.
    for name, (path, page) in pages.items():
        views = [attributes["href"] for attributes, text in page.anchors if text == "The whole submission"]
        check(len(views) == 1 and views[0] == os.path.basename(path).replace(".html", "-file.html"),
              "%r links to its whole view: %r" % (name, views))
        view = Document(browser.dom(os.path.join(os.path.dirname(path), views[0])))
        numbered = [cells[0] for attributes, cells in view.rows if attributes.get("id", "").startswith("L")]
        expected_lines = SUBMISSIONS[name][0].count(b"\n") + (0 if SUBMISSIONS[name][0].endswith(b"\n") else 1)
        check(numbered == [str(n) for n in range(1, expected_lines + 1)],
              "%r: the whole view numbers every line: %r" % (name, numbered))
        check(view.title == "%s: the whole file – answer-audit" % shown_path(name), "its title: %r" % view.title)

    # The hostile submission's text shows as text; nothing ran.
    hostile_path, hostile = pages[b"d-hostile.c"]
    diff_rows = [cells for attributes, cells in hostile.rows if len(cells) == 4]
    changed = [cells for cells in diff_rows if "pwned" in cells[3]]
    check(len(changed) == 1, "the hostile line shows once: %r" % diff_rows)
    check(changed[0][3] == HOSTILE_LINE, "shown as text: %r" % changed[0][3])
    check(hostile.of("ins") == [HOSTILE_LINE[len("    return 0;"):]], "the added text marked: %r" % hostile.of("ins"))
    # Side by side: the template's line 10, the submission's own line 9
    # (one region line of code where the template has two empty ones),
    # line 10 of the masked copy.
    check(changed[0][0] == "10" and changed[0][1] == "    return 0;", "the template's side: %r" % changed[0])
    check(changed[0][2] == "910", "the submission's numbers, own and masked: %r" % changed[0][2])
    context = diff_rows[0]
    check(context[1] == "    " + HOLDER and context[3] == "    " + HOLDER, "the common line before: %r" % context)

    # Chinese as characters, and a byte that is not GBK shown, not lost.
    _, changed_page = pages[b"c-changed.c"]
    texts = [cells[1] + "|" + cells[3] for attributes, cells in changed_page.rows if len(cells) == 4]
    check("/* 考试题目：求和 */|/* 考试题目：求积 */" in texts, "Chinese lines side by side: %r" % texts)
    check(changed_page.of("del") == ["和"] and changed_page.of("ins") == ["积"], "one character changed: %r %r"
          % (changed_page.of("del"), changed_page.of("ins")))
    _, bad_page = pages[b"e-not-gbk.c"]
    bad = [cells[3] for attributes, cells in bad_page.rows if len(cells) == 4 and "return" in cells[3]]
    check(bad == ["    return 0; /* \\xff */"], "the invalid byte as \\xff: %r" % bad)
    return pages, hostile_path


def check_filter_speed(browser, tool, directory, screenshots):
    """10,000 rows: each filter applied and laid out in under half a second."""
    os.mkdir("many")
    kinds = [(answer(), "clean"), (answer(title="/* 考试题目：求积 */"), "changed"),
             (answer(region="a();\nb();\nc();\n"), "limits"),
             (answer().replace(b"int main(void)\n", b"int main(void)\r\n"), "clean")]
    for room in range(100):
        os.mkdir(os.path.join("many", "room-%03d" % room))
        for seat in range(100):
            number = room * 100 + seat
            content = kinds[0][0] if number % 10 else kinds[number // 10 % 4][0]
            with open(os.path.join("many", "room-%03d" % room, "seat-%03d.c" % seat), "wb") as out:
                out.write(content)
    audit(tool, ["template.c", "many", "--html", "many-report"], 1)
    index_path = os.path.join(directory, "many-report", "index.html")
    with open(index_path, encoding="utf-8") as stream:
        page = stream.read()
    # Each step sets the three filters and tells of the change as a person's
    # choice would; the time includes the layout it asks for.
    timing = """<script>
(function () {
  var times = {};
  var status = document.getElementById('status-filter'), flag = document.getElementById('flag-filter');
  var path = document.getElementById('path-filter'), shown = document.getElementById('shown');
  document.body.offsetHeight;
  [['needs a look', 'look', '', ''], ['a flag', 'look', 'mixed-line-ends', ''],
   ['a path as well', 'look', 'mixed-line-ends', 'room-000/'], ['a status alone', 'changed', '', ''],
   ['all again', '', '', '']].forEach(function (step) {
    var start = performance.now();
    status.value = step[1];
    flag.value = step[2];
    path.value = step[3];
    status.dispatchEvent(new Event('change'));
    document.body.offsetHeight;
    times[step[0]] = [performance.now() - start, shown.textContent];
  });
  // Sorted by violations, most first (the second click): the rows over
  // their limits come first, every row still there.
  var violations = document.getElementById('submissions').tHead.rows[0].cells[1];
  var start = performance.now();
  violations.click();
  violations.click();
  document.body.offsetHeight;
  var rows = document.getElementById('submissions').tBodies[0].rows;
  times['sorted twice'] = [performance.now() - start, rows.length + ' rows, the first ' +
                           rows[0].cells[0].textContent + ', the last ' + rows[rows.length - 1].cells[0].textContent];
  var out = document.createElement('pre');
  out.id = 'timing';
  out.textContent = JSON.stringify(times);
  document.body.appendChild(out);
})();
</script>
"""
    timed_path = os.path.join(directory, "many-report", "timed.html")
    with open(timed_path, "w", encoding="utf-8") as out:
        out.write(page.replace("</body>", timing + "</body>"))
    document = Document(browser.dom(timed_path))
    check(document.of("pre"), "the timing script ran")
    times = json.loads(document.of("pre")[-1])
    check(len(times) == 6, "every step timed: %r" % times)
    sorted_twice = times.pop("sorted twice")
    check(sorted_twice[1] == "10000 rows, the first limits, the last clean", "sorted: %r" % sorted_twice[1])
    # Every tenth file is one of four kinds in turn: clean, changed, limits,
    # clean with mixed line ends; room-000 holds two of the last.
    expected = {"needs a look": "750 of 10000 shown", "a flag": "250 of 10000 shown",
                "a path as well": "2 of 10000 shown", "a status alone": "250 of 10000 shown",
                "all again": "10000 of 10000 shown"}
    for name, (milliseconds, shown) in times.items():
        check(shown == expected[name], "%s: %r, expected %r" % (name, shown, expected[name]))
    # The times are figures to read, never a verdict: a shared machine may be
    # slow on any day. What is asserted is what each filter shows.
    print("filtering 10,000 rows in Chromium: " + ", ".join("%s %.0f ms" % (name, value[0])
                                                           for name, value in times.items())
          + "; sorting them twice %.0f ms" % sorted_twice[0])
    browser.screenshot(index_path, os.path.join(screenshots, "html-report-10000.png"), "1100,700")


def main():
    tool = os.path.abspath(sys.argv[1])
    screenshots = os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as directory:
        browser = start_browser(directory)

        os.chdir(directory)
        with open("template.c", "wb") as out:
            out.write(TEMPLATE.encode("gbk"))
        os.mkdir("subs")
        for name, (content, _, _) in SUBMISSIONS.items():
            with open(os.path.join(b"subs", name), "wb") as out:
                out.write(content)
        audit(tool, ["template.c", "subs", "--html", "report", "-j", "1", "--csv", "report.csv"], 1)
        report = os.path.join(directory, "report")
        with open("report.csv", encoding="utf-8-sig", newline="") as stream:
            first_findings = {row["path"]: row["first_finding"] for row in csv.DictReader(stream)}

        index, rows = check_index(browser, report, first_findings)
        pages, hostile_path = check_pages(browser, report, index)

        browser.screenshot(os.path.join(report, "index.html"),
                           os.path.join(screenshots, "html-report-index.png"), "1100,1100")
        browser.screenshot(hostile_path, os.path.join(screenshots, "html-report-page.png"), "1100,900")
        browser.screenshot(pages[b"g-colon.c"][0], os.path.join(screenshots, "html-report-marks.png"), "1100,760")
        browser.screenshot(pages[b"i-nul.c"][0], os.path.join(screenshots, "html-report-hidden.png"), "1100,900")
        browser.screenshot(pages[b"b-limits.c"][0], os.path.join(screenshots, "html-report-limits.png"), "1100,700")

        # The folder: written again where it holds a report, refused where it
        # holds anything else, which stays untouched.
        audit(tool, ["template.c", "subs", "--html", "report", "-j", "3"], 1)
        os.mkdir("mine")
        with open(os.path.join("mine", "notes.txt"), "w") as out:
            out.write("my notes")
        refused = audit(tool, ["template.c", "subs", "--html", "mine"], 2)
        check(b"mine holds files that answer-audit did not write" in refused.stderr, repr(refused.stderr))
        check(os.listdir("mine") == ["notes.txt"], "nothing written into mine: %r" % os.listdir("mine"))
        audit(tool, ["template.c", "subs", "--html", "template.c"], 2)
        audit(tool, ["template.c", "subs", "--html", "new/deeper"], 1)
        check(os.path.exists(os.path.join("new", "deeper", "index.html")), "a missing folder is made")

        # The same report whatever the number of jobs, but for its date.
        def files(folder):
            found = {}
            for root, _, names_in in os.walk(folder):
                for name in names_in:
                    with open(os.path.join(root, name), "rb") as stream:
                        lines = [line for line in stream.read().split(b"\n") if not line.startswith(b"<p>Written ")]
                    found[os.path.relpath(os.path.join(root, name), folder)] = lines
            return found
        audit(tool, ["template.c", "subs", "--html", "one", "-j", "1"], 1)
        audit(tool, ["template.c", "subs", "--html", "four", "-j", "4"], 1)
        check(files("one") == files("four"), "the report depends on -j")

        check_filter_speed(browser, tool, directory, screenshots)
    print("report rendered and checked in Chromium; screenshots in " + screenshots)


main()
