"""The HTML report of answer-audit similar, opened in a real browser
(headless Chromium): the index lists the pairs ranked, with links to a
page per pair, and the groups; a pair's page shows both answers side by
side, place by place, with the right line numbers, the shared lines
marked and why they count; two that wrote the same code in other bytes
labelled so on the index and on their page; hostile code and file names show as text and
run nothing. Screenshots go to the build folder.

Usage: similar_html_test.py ANSWER_AUDIT SCREENSHOT_FOLDER
Exits 77 (skipped) with a notice where Chromium cannot start at all.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "model"))
from browser_pages import Document, start_browser  # noqa: E402
from report_checks import check  # noqa: E402
from similar_cohort import (ORIGINAL, ORIGINAL_SLOT, REGION_FIRST_LINE, RENAMED, honest,  # noqa: E402
                            make_template, source, write)

HOSTILE_COMMENT = "/* </script><script>document.title='pwned'</script><img src=x onerror=\"document.title='pwned'\"> */"
HOSTILE_NAME = "f-\"quoted\" 'name' <b>x<i> javascript:alert(1).c"


def main():
    tool = os.path.abspath(sys.argv[1])
    screenshots = os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as directory:
        browser = start_browser(directory)
        os.chdir(directory)
        make_template(tool, directory)
        files = honest()
        hostile_original = ORIGINAL.replace("acc = acc * k % 1009;", "acc = acc * k % 1009; " + HOSTILE_COMMENT)
        files["orig.c"] = source(hostile_original, ORIGINAL_SLOT)
        files[HOSTILE_NAME] = source(RENAMED, ORIGINAL_SLOT)
        files["third.c"] = source(ORIGINAL, ORIGINAL_SLOT)
        write("subs", files)
        result = subprocess.run([tool, "similar", "template.c", "subs", "--html", "report"], capture_output=True)
        check(result.returncode == 1, "exit %d: %r" % (result.returncode, result.stderr))
        report = os.path.join(directory, "report")

        index = Document(browser.dom(os.path.join(report, "index.html")))
        check(index.title == "answer-audit similar", "the index's title: %r" % index.title)
        rows = [cells for _, cells in index.rows if len(cells) == 7 and cells[0] != "Rank"]
        check(len(rows) == 3, "three pairs: %r" % rows)
        check([row[0] for row in rows] == ["1", "2", "3"], "ranked: %r" % rows)
        scores = [float(row[1].split()[0]) for row in rows]
        check(scores == sorted(scores, reverse=True) and scores[-1] >= 0.5, "scores: %r" % scores)
        check(all(row[2] == "1" for row in rows), "all in group 1: %r" % rows)
        named = {row[4] for row in rows} | {row[5] for row in rows}
        check(named == {"subs/orig.c", "subs/third.c", "subs/" + HOSTILE_NAME}, "the pairs' paths as text: %r" % named)
        check(not any(tag in ("b", "i", "img", "script") for tag, _ in index.elements),
              "no element from a name")
        links = sorted({a.get("href") for tag, a in index.elements if tag == "a" and a.get("href", "").startswith("pages/")})
        check(links == ["pages/00001.html", "pages/00002.html", "pages/00003.html"], "a page per pair: %r" % links)
        check("Group 1: 3 submissions" in browser.dom(os.path.join(report, "index.html")), "the group is listed")
        # orig.c and third.c wrote the same code, orig.c with a comment more.
        same = [row for row in rows if {row[4], row[5]} == {"subs/orig.c", "subs/third.c"}]
        check(len(same) == 1 and same[0][1].endswith(" identical answers") and "byte" not in same[0][1],
              "the pair of the same code labelled: %r" % same)
        check(all(not row[1].endswith("identical answers") for row in rows if row not in same),
              "only it: %r" % rows)
        same_link = "pages/%05d.html" % int(same[0][0])
        same_page = browser.dom(os.path.join(report, same_link))
        check("Identical answers" in same_page and "Byte-identical" not in same_page,
              "its page says so: %r" % same_page[:2000])

        # The page of the pair that shares a region word for word but for its
        # names: subs/orig.c and its renamed copy, whose file name is hostile.
        for link in links:
            text = browser.dom(os.path.join(report, link))
            if "orig.c" in text and "javascript:alert" in text:
                break
        page = Document(text)
        check(page.title.startswith("pair "), "the page's title: %r" % page.title)
        check(not any(tag in ("img", "script", "b", "i") for tag, _ in page.elements), "nothing injected")
        answer_rows = [cells for _, cells in page.rows if len(cells) == 4 and cells[0] not in ("",) or
                       (len(cells) == 4 and cells[2] != "")]
        lines_a = {cells[0]: cells[1] for cells in answer_rows if cells[0].isdigit()}
        lines_b = {cells[2]: cells[3] for cells in answer_rows if cells[2].isdigit()}
        first = str(REGION_FIRST_LINE)
        side_of_orig = lines_a if any("acc" in t for t in lines_a.values()) else lines_b
        side_of_copy = lines_b if side_of_orig is lines_a else lines_a
        check(side_of_orig.get(first) == "int k = 7;", "the first region line of orig.c: %r" % side_of_orig)
        check(side_of_copy.get(first) == "int p = 7;", "the first region line of the renamed copy: %r" % side_of_copy)
        hostile = [t for t in side_of_orig.values() if "pwned" in t]
        check(hostile == ["acc = acc * k % 1009; " + HOSTILE_COMMENT], "hostile code shown as text: %r" % hostile)
        shared = [a for tag, a in page.elements if tag == "td" and "shared" in a.get("class", "")]
        check(len(shared) >= 8 and all("shared by" in a.get("title", "") for a in shared),
              "shared lines marked, each with why: %d" % len(shared))
        check("not proof" in text, "the page says a score is not proof")
        browser.screenshot(os.path.join(report, "index.html"),
                           os.path.join(screenshots, "similar-report-index.png"), "1100,600")
        browser.screenshot(os.path.join(report, link),
                           os.path.join(screenshots, "similar-report-pair.png"), "1100,1100")
    print("similar report rendered and checked in Chromium; screenshots in " + screenshots)


main()
