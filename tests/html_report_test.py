"""The staff's HTML report, opened in a real browser (headless Chromium):
the rendered pages hold every submission with its status, the lines side by
side with the right numbers and Chinese as characters; hostile bytes from a
submission or a path show as text and run nothing; the report folder is
written only where it may be. Screenshots of the index and of a page go to
the build folder.

Usage: html_report_test.py ANSWER_AUDIT SCREENSHOT_FOLDER
Exits 77 (skipped) with a notice where Chromium cannot start at all.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "model"))
from browser_pages import Browser, Document  # noqa: E402
from report_checks import check, fail  # noqa: E402

HOLDER = "_" * 30
HOSTILE_LINE = "    return 0; </script><script>document.title='pwned'</script><img src=x onerror=\"document.title='pwned'\">"
TEMPLATE = ("/* 考试题目：求和 */\nint main(void)\n{\n/* User Code Begin(Limit: lines<=2, lineLen<=40) */\n\n\n"
            "/* User Code End */\n    /* userCode(<32字符) */\n    " + HOLDER + "\n    return 0;\n}\n"
            "/* Program End */\n")


def answer(region="    f();\n", slot="g();", ret="    return 0;", title="/* 考试题目：求和 */"):
    return (title + "\nint main(void)\n{\n/* User Code Begin(Limit: lines<=2, lineLen<=40) */\n" + region
            + "/* User Code End */\n    /* userCode(<32字符) */\n    " + slot + "\n" + ret
            + "\n}\n/* Program End */\n").encode("gbk")


# file name -> (bytes, status)
SUBMISSIONS = {
    "a-clean.c": (answer(), "clean"),
    "b-limits.c": (answer(region="a();\nb();\nc();\n"), "limits"),
    "c-changed.c": (answer(title="/* 考试题目：求积 */"), "changed"),
    "d-hostile.c": (answer(ret=HOSTILE_LINE), "changed"),
    "e-not-gbk.c": (answer().replace(b"return 0;", b"return 0; /* \xff */"), "changed"),
    "f-\"quoted\" 'name' <b>x<i> javascript:alert(1).c": (answer(), "clean"),
}

def audit(tool, arguments, expect):
    result = subprocess.run([tool, "submissions"] + arguments, capture_output=True)
    check(result.returncode == expect, "answer-audit %s: exit %d, expected %d: %r"
          % (" ".join(arguments), result.returncode, expect, result.stderr))
    return result


def main():
    tool = os.path.abspath(sys.argv[1])
    screenshots = os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as directory:
        browser = Browser(os.path.join(directory, "profile"))
        if browser.command is None:
            print("SKIPPED: Chromium is not installed, so the report is not tested in a browser")
            sys.exit(77)
        started = browser.run("--dump-dom", "about:blank")
        if started.returncode != 0:
            print("SKIPPED: Chromium does not start here: %r" % started.stderr[-300:])
            sys.exit(77)

        os.chdir(directory)
        with open("template.c", "wb") as out:
            out.write(TEMPLATE.encode("gbk"))
        os.mkdir("subs")
        for name, (content, _) in SUBMISSIONS.items():
            with open(os.path.join("subs", name), "wb") as out:
                out.write(content)
        audit(tool, ["template.c", "subs", "--html", "report", "-j", "1"], 1)
        report = os.path.join(directory, "report")

        # The index: a row per submission in path order, status as a word.
        index = Document(browser.dom(os.path.join(report, "index.html")))
        check(index.title == "answer-audit report", "the index's title: %r" % index.title)
        rows = [row for row in index.rows if row[0].get("class", "").startswith("status-")]
        names = sorted(SUBMISSIONS)
        check(len(rows) == len(names), "%d rows for %d submissions" % (len(rows), len(names)))
        for name, (attributes, cells) in zip(names, rows):
            check(cells[0] == SUBMISSIONS[name][1], "%s: status %r" % (name, cells[0]))
            check(attributes["class"] == "status-" + SUBMISSIONS[name][1], "%s: the row's class" % name)
            check(cells[5] == "subs/" + name, "%s: the path cell shows %r" % (name, cells[5]))
        links = [attributes.get("href") for tag, attributes in index.elements if tag == "a"]
        check(all(link.startswith("pages/") and link.endswith(".html") for link in links),
              "links stay inside the report: %r" % links)
        check(len(links) == 4, "a page for each submission to look at: %r" % links)

        # The hostile submission's page: its text shows as text, nothing ran.
        page_of = dict((cells[5], attributes) for attributes, cells in rows)
        hostile_page = os.path.join(report, links[2])
        page_text = browser.dom(hostile_page)
        page = Document(page_text)
        check(page.title == "subs/d-hostile.c – answer-audit", "the page's title: %r" % page.title)
        check(not any(tag == "img" for tag, _ in page.elements), "no image element was injected")
        check(sum(1 for tag, _ in page.elements if tag == "script") == 0, "no script on a page")
        diff_rows = [cells for attributes, cells in page.rows if len(cells) == 4]
        changed = [cells for cells in diff_rows if "pwned" in cells[3]]
        check(len(changed) == 1, "the hostile line shows once: %r" % diff_rows)
        check(changed[0][3] == HOSTILE_LINE, "shown as text: %r" % changed[0][3])
        # Side by side: the template's line 10, the submission's own line 9
        # (one region line of code where the template has two empty ones),
        # line 10 of the masked copy.
        check(changed[0][0] == "10" and changed[0][1] == "    return 0;", "the template's side: %r" % changed[0])
        check(changed[0][2] == "910", "the submission's numbers, own and masked: %r" % changed[0][2])
        context = diff_rows[0]
        check(context[1] == "    " + HOLDER and context[3] == "    " + HOLDER,
              "the common line before: %r" % context)

        # Chinese as characters, and a byte that is not GBK shown, not lost.
        changed_page = Document(browser.dom(os.path.join(report, links[1])))
        texts = [cells[1] + "|" + cells[3] for attributes, cells in changed_page.rows if len(cells) == 4]
        check("/* 考试题目：求和 */|/* 考试题目：求积 */" in texts, "Chinese lines side by side: %r" % texts)
        bad_page = Document(browser.dom(os.path.join(report, links[3])))
        bad = [cells[3] for attributes, cells in bad_page.rows if len(cells) == 4 and "return" in cells[3]]
        check(bad == ["    return 0; /* \\xff */"], "the invalid byte as \\xff: %r" % bad)

        # The index with scripts: the hostile file name is text, the title stands.
        check("f-\"quoted\" 'name' <b>x<i> javascript:alert(1).c" in [cells[5][5:] for _, cells in rows],
              "the odd file name shows as text")
        check(not any(tag == "b" for tag, _ in index.elements), "no element from a file name")

        browser.screenshot(os.path.join(report, "index.html"),
                           os.path.join(screenshots, "html-report-index.png"), "1100,520")
        browser.screenshot(hostile_page, os.path.join(screenshots, "html-report-page.png"), "1100,900")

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
    print("report rendered and checked in Chromium; screenshots in " + screenshots)


main()
