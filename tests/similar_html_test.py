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
import json
import os
import shutil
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


def check_index_and_steps(browser, report, rows, terminal):
    """Every pair's page names both examinees in its title and steps to
    the previous and next pair, by link and by key; the index's table
    sorts and filters; the scores' histogram holds every pair that met,
    with the chance level marked; a cohort this small is said to be so."""
    index_path = os.path.join(report, "index.html")
    pages = ["pages/%05d.html" % int(row[0]) for row in rows]
    for position, (row, link) in enumerate(zip(rows, pages)):
        page = Document(browser.dom(os.path.join(report, link)))
        check(page.title == "pair %s: %s ~ %s, %s" % (row[0], row[4], row[5], row[1].split()[0]),
              "the title names both: %r against %r" % (page.title, row))
        check(page.links("prev") == ([pages[position - 1][6:]] if position > 0 else []), "previous of %s" % link)
        check(page.links("next") == ([pages[position + 1][6:]] if position + 1 < len(pages) else []),
              "next of %s" % link)
    key = "document.dispatchEvent(new KeyboardEvent('keydown', {key: '%s', bubbles: true}))"
    moved = browser.run(os.path.join(report, pages[0]), [("navigates", key % "j"), ("navigates", key % "k"),
                                                          ("navigates", key % "i")])
    check(moved[0].endswith("/" + pages[1]) and moved[1].endswith("/" + pages[0]) and moved[2].endswith("/index.html"),
          "j, k and i step through the pairs: %r" % moved)
    shown_rows = "Array.from(document.querySelectorAll('#pairs tbody tr')).map(r => r.cells[0].textContent).join(' ')"
    score_of = {row[0]: float(row[1].split()[0]) for row in rows}
    lowest = min(score_of.values())
    steps = browser.run(index_path, [
        "document.getElementById('pair-filters').hidden",
        "document.querySelector('#pairs th:nth-child(2)').click(); " + shown_rows,
        "document.querySelector('#pairs th:nth-child(2)').click(); " + shown_rows,
        "var f = document.getElementById('score-filter'); f.value = '%.2f'; "
        "f.dispatchEvent(new Event('input')); [location.hash, %s]" % (lowest + 0.01, shown_rows),
        "f.value = ''; f.dispatchEvent(new Event('input')); var g = document.getElementById('folder-filter'); "
        "g.value = 'THIRD'; g.dispatchEvent(new Event('input')); " + shown_rows,
        "g.value = ''; var d = document.getElementById('decision-filter'); d.value = 'copied'; "
        "d.dispatchEvent(new Event('change')); " + shown_rows,
        "d.value = 'none'; d.dispatchEvent(new Event('change')); var h = document.getElementById('group-filter');"
        " h.value = 'none'; h.dispatchEvent(new Event('change')); " + shown_rows,
    ])
    check(steps[0] is False, "the filters show once the script runs")
    ascending = sorted(score_of, key=lambda rank: (score_of[rank], int(rank)))
    check(steps[1].split() == ascending, "sorted by score, lowest first: %r" % steps[1])
    check(steps[2].split() == sorted(score_of, key=lambda rank: (-score_of[rank], -int(rank))),
          "then highest first: %r" % steps[2])
    check(steps[3][0].startswith("#score=") and
          sorted(steps[3][1].split()) == sorted(r for r in score_of if score_of[r] >= lowest + 0.01),
          "filtered by score, kept in the address: %r %r" % (steps[3], score_of))
    check(sorted(steps[4].split()) == sorted(row[0] for row in rows if "third" in row[4] + row[5]),
          "filtered by folder or path, in any case: %r" % steps[4])
    check(steps[5] == "" and steps[6] == "", "no pair decided, none out of a group: %r" % steps[5:])
    filtered = browser.run(index_path, [shown_rows], fragment="#group=1&decision=none")
    check(sorted(filtered[0].split()) == sorted(score_of), "a filter read from the address: %r" % filtered)
    # The histogram: every pair that met, the reported ones among them,
    # and the chance level at 0.50.
    index = Document(browser.dom(index_path))
    bins = [a for tag, a in index.elements if tag == "g" and "bin" in a.get("class", "")]
    check(len(bins) == 20, "twenty bins: %d" % len(bins))
    met = int(terminal.split(" pairs met in the index")[0].split()[-1].replace(",", ""))
    check(sum(int(a["data-pairs"]) for a in bins) == met, "every pair that met counted: %d" % met)
    for rank, score in score_of.items():
        bin_of = [a for a in bins if float(a["data-from"]) <= score < float(a["data-from"]) + 0.05 or
                  (score == 1 and a["data-from"] == "0.95")]
        check(bin_of and int(bin_of[0]["data-pairs"]) >= 1, "pair %s in its bin" % rank)
    check(any(tag == "line" and a.get("class") == "chance" for tag, a in index.elements), "chance marked")
    check("about one honest pair" in browser.dom(index_path), "and said in words")
    check(any(a.get("id") == "small-cohort" for _, a in index.elements), "a small cohort said so on the index")
    check("notice: only " in terminal and "too few to tell a rare answer" in terminal,
          "and at the terminal: %r" % terminal[-400:])


GREY = "rgb(230, 230, 230)"
RARE = "rgb(246, 164, 107)"
UNCOMMON = "rgb(255, 224, 138)"


def check_rarity_marks(browser, tool, directory, screenshots):
    """With every pair reported (--min-score 0), an honest pair that shares
    only the popular answers is grey throughout, a copy's rare lines are in
    their own colour; each fragment is its own mark, lit on both sides when
    a line of it is pointed at or focused; Places counts only the places
    whose sharing says something."""
    result = subprocess.run([tool, "similar", "template.c", "subs", "--min-score", "0", "--html", "all",
                             "--json", "all.json"], capture_output=True)
    check(result.returncode == 1, "exit %d: %r" % (result.returncode, result.stderr))
    with open("all.json", encoding="utf-8") as stream:
        reported = [item for item in map(json.loads, stream) if "record" not in item]
    index = Document(browser.dom("all/index.html"))
    places_of = {int(cells[0]): int(cells[3]) for _, cells in index.rows if len(cells) == 7 and cells[0].isdigit()}
    colour = ("Array.from(document.querySelectorAll('td.text')).map(c => [c.getAttribute('data-f') || '', "
              "c.className, getComputedStyle(c).backgroundColor])")
    honest_seen = copy_seen = 0
    for item in reported:
        page_path = "all/pages/%05d.html" % item["rank"]
        page = Document(browser.dom(page_path))
        sections = [a for tag, a in page.elements if tag == "section" and "place" in a.get("class", "")]
        telling = [a for a in sections if a["data-rarity"] in ("uncommon", "rare")]
        check(places_of[item["rank"]] == len(telling),
              "pair %d: Places %d, places that say something %d" % (item["rank"], places_of[item["rank"]], len(telling)))
        fragments = [f for p in item["places"] for f in p["fragments"]]
        marks = [a for tag, a in page.elements if tag == "li" and "fragment" in a.get("class", "")]
        check(len(marks) == len(fragments), "a mark per fragment: %r" % marks)
        # Each mark is its fragment's: the page shows the places in the
        # template's order, the JSON by their evidence.
        unmatched = list(fragments)
        for mark in marks:
            fragment = next((f for f in unmatched if f["why"] == mark.get("title")), None)
            check(fragment is not None, "a fragment of the JSON for the mark %r: %r" % (mark, unmatched))
            unmatched.remove(fragment)
            wanted = fragment["rarity"]
            check(wanted in ("rare", "uncommon", "popular", "nothing"), "rarity %r" % wanted)
            check((wanted in mark["class"].split()) if wanted != "nothing" else "shared" not in mark["class"],
                  "the fragment's mark is its rarity: %r %r" % (mark, fragment))
        cells = browser.run(page_path, [colour])[0]
        names = {os.path.basename(item["a"]), os.path.basename(item["b"])}
        kinds = {f["rarity"] for f in fragments}
        if kinds == {"popular"}:
            honest_seen += 1
            check(all(c[2] in (GREY, "rgba(0, 0, 0, 0)") for c in cells) and any(c[2] == GREY for c in cells),
                  "an honest popular pair is grey or plain: %r %r" % (names, cells))
        if names == {"orig.c", "third.c"}:
            copy_seen += 1
            check(any(c[2] == RARE for c in cells), "a copy's rare lines stand out: %r" % cells)
            marked = [c for c in cells if c[0]]
            numbers = sorted({c[0] for c in marked})
            check(len(numbers) >= 2, "its fragments are marks of their own: %r" % numbers)
            first = numbers[0]
            lit = browser.run(page_path, [
                "var cells = document.querySelectorAll('td[data-f=\"%s\"]'); "
                "cells[0].dispatchEvent(new MouseEvent('mouseover', {bubbles: true})); "
                "Array.from(document.querySelectorAll('.lit')).map(e => e.tagName + e.getAttribute('data-f'))" % first,
                "cells[0].dispatchEvent(new MouseEvent('mouseout', {bubbles: true})); "
                "document.querySelectorAll('.lit').length",
                "cells[cells.length - 1].focus(); "
                "[document.activeElement === cells[cells.length - 1], document.querySelectorAll('.lit').length]",
            ])
            count = len([c for c in marked if c[0] == first])
            check(sorted(lit[0]) == sorted(["TD" + first] * count + ["LI" + first]),
                  "pointing lights both sides and its entry: %r" % lit[0])
            check(lit[1] == 0, "and no more once the pointer leaves")
            check(lit[2] == [True, count + 1], "a line takes the keyboard's focus and lights them too: %r" % lit[2])
            browser.screenshot(page_path, os.path.join(screenshots, "similar-report-copy.png"), "1100,900")
        if kinds == {"popular"} and honest_seen == 1:
            browser.screenshot(page_path, os.path.join(screenshots, "similar-report-honest.png"), "1100,900")
    check(honest_seen > 0 and copy_seen == 1, "honest pairs %d, copies %d" % (honest_seen, copy_seen))
    # Groups of many answers: each its colour, the popular grey.
    kinds = set()
    for name in sorted(os.listdir("all/pages")):
        if name.startswith("group-"):
            grid = browser.run("all/pages/" + name, [GRID_CELLS])[0]
            check(cells_coloured_by_answer(grid), "%s: one colour per answer: %r" % (name, grid))
            kinds |= {cell[2] for row in grid for cell in row[1:]}
            for row in grid:
                for cell in row[1:]:
                    check(("popular" in cell[2]) == (cell[1] == GREY), "popular answers grey: %r" % cell)
    check("answer popular" in kinds and kinds & {"answer uncommon", "answer rare"} and "answer nothing" not in kinds,
          "popular and telling answers in the grids: %r" % kinds)
    legend = browser.dom("all/pages/00001.html")
    check('<span class="shared rare">rare</span>' in legend and '<span class="shared popular">popular</span>' in legend,
          "the legend of the colours is on the page")


def check_code_as_written(browser, tool, directory):
    """A copy reindented with tabs and with a line put in: both sides as
    written (indentation kept, tabs visible, numbered as in the files),
    matched line to line with a gap facing the line put in; each side's
    whole file a page of its own, its marked places outlined."""
    folder = os.path.join(directory, "written")
    os.makedirs(folder)
    make_template(tool, folder)
    files = honest()
    tabbed = ORIGINAL.replace("        ", "\t\t").replace("    ", "\t")
    tabbed = tabbed.replace("while (k < n * 3) {\n", "while (k < n * 3) {\n\t\tif (k == 0) break;\n")
    files["orig.c"] = source(ORIGINAL, ORIGINAL_SLOT)
    files["tabbed.c"] = source(tabbed, ORIGINAL_SLOT)
    write(os.path.join(folder, "subs"), files)
    result = subprocess.run([tool, "similar", "template.c", "subs", "--html", "report"], cwd=folder,
                            capture_output=True)
    check(result.returncode == 1, "exit %d: %r" % (result.returncode, result.stderr))
    page_path = os.path.join(folder, "report", "pages", "00001.html")
    page = Document(browser.dom(page_path))
    check("orig.c ~ subs/tabbed.c" in page.title, "the pair: %r" % page.title)
    written = {}
    for name in ("orig.c", "tabbed.c"):
        with open(os.path.join(folder, "subs", name), "rb") as stream:
            written[name] = [line.decode("gbk").expandtabs(8) for line in stream.read().split(b"\n")]
    region = [cells for attributes, cells in page.rows if len(cells) == 4 and
              (cells[0].isdigit() or cells[2].isdigit()) and REGION_FIRST_LINE <= int(cells[0] or cells[2]) < 18]
    inserted = REGION_FIRST_LINE + 3
    for cells in region:
        for number, text, name in ((cells[0], cells[1], "orig.c"), (cells[2], cells[3], "tabbed.c")):
            if number:
                check(text == written[name][int(number) - 1], "%s line %s as written: %r against %r"
                      % (name, number, text, written[name][int(number) - 1]))
        if cells[2] == str(inserted):
            check(cells[0] == "" and cells[1] == "", "the line put in faces a gap: %r" % cells)
        elif cells[0]:
            wanted = int(cells[0]) + (1 if int(cells[0]) >= inserted else 0)
            check(cells[2] == str(wanted), "line %s of orig.c faces line %d of the copy: %r" % (cells[0], wanted, cells))
    check(any(c[2] == str(inserted) for c in region), "the line put in is shown: %r" % region)
    tabs = [a for tag, a in page.elements if tag == "span" and a.get("class") == "tab"]
    check(len(tabs) >= 8, "the copy's tabs are visible: %d" % len(tabs))
    whole = [a["href"] for a, t in page.anchors if "whole-file" in a.get("class", "")]
    check(len(whole) == 2, "a link to each whole file: %r" % whole)
    for href, name in zip(whole, ("orig.c", "tabbed.c")):
        view = Document(browser.dom(os.path.join(folder, "report", "pages", href)))
        rows = [(a, cells) for a, cells in view.rows if len(cells) == 2]
        lines = written[name][:-1] if written[name][-1] == "" else written[name]
        check([cells[0] for _, cells in rows] == [str(n) for n in range(1, len(lines) + 1)],
              "%s: every line, numbered as in the file" % name)
        check([cells[1] for _, cells in rows] == lines, "%s: as written" % name)
        outlined = [int(cells[0]) for a, cells in rows if "in-place" in a.get("class", "")]
        check(outlined[:1] == [REGION_FIRST_LINE] and all(written[name][n - 1].strip() for n in outlined),
              "%s: the marked places outlined: %r" % (name, outlined))


LONG_LINE = "    acc = acc + 0; /* the step, kept as the textbook's exercise seven asks for it */\n"


def check_audits(browser, tool, directory):
    """Each side's status from the same run's audit, linked to its
    findings; a violation on the same line, byte for byte, in both said so."""
    folder = os.path.join(directory, "audited")
    os.makedirs(folder)
    make_template(tool, folder)
    files = honest()
    files["orig.c"] = source(ORIGINAL + LONG_LINE, ORIGINAL_SLOT)
    files["copy.c"] = source(RENAMED + LONG_LINE, ORIGINAL_SLOT)
    files["clean.c"] = source(ORIGINAL, ORIGINAL_SLOT)
    write(os.path.join(folder, "subs"), files)
    result = subprocess.run([tool, "similar", "template.c", "subs", "--html", "report"], cwd=folder,
                            capture_output=True)
    check(result.returncode == 1, "exit %d: %r" % (result.returncode, result.stderr))
    pages = os.path.join(folder, "report", "pages")
    seen = set()
    for name in sorted(os.listdir(pages)):
        if name.startswith("file-"):
            continue
        page = Document(browser.dom(os.path.join(pages, name)))
        title = page.title
        sides = [n for n in ("orig.c", "copy.c", "clean.c") if "subs/" + n in title]
        statuses = [t for t in page.texts.get("status", [])]
        wanted = ["clean" if side == "clean.c" else "limits" for side in
                  sorted(sides, key=lambda n: title.index("subs/" + n))]
        check(statuses == wanted, "%s: the statuses of %r: %r" % (name, sides, statuses))
        findings = [a["href"] for a, t in page.anchors if "findings" in a.get("class", "")]
        check(len(findings) == 2 and all(h.startswith("file-") and h.endswith("#findings") for h in findings),
              "a link to each side's findings: %r" % findings)
        shared = "The same violation on the same line" in browser.dom(os.path.join(pages, name))
        check(shared == (set(sides) == {"orig.c", "copy.c"}), "%s: the shared violation said only of the pair "
              "that shares it: %r" % (name, sides))
        seen.add(frozenset(sides))
        for href, side in zip(findings, sorted(sides, key=lambda n: title.index("subs/" + n))):
            view = Document(browser.dom(os.path.join(pages, href.split("#")[0])))
            marked = [cells[0] for a, cells in view.rows if "violation-line" in a.get("class", "")]
            long_line = str(REGION_FIRST_LINE + 8)
            check(marked == ([] if side == "clean.c" else [long_line]), "%s: violation lines %r" % (side, marked))
    check(frozenset({"orig.c", "copy.c"}) in seen, "the pair that shares the violation is reported: %r" % seen)


GRID_CELLS = ("Array.from(document.querySelectorAll('table.grid tbody tr')).map(r => [r.cells[0].textContent]"
              ".concat(Array.from(r.cells).slice(1).map(c => [c.getAttribute('data-answer'), "
              "getComputedStyle(c).backgroundColor, c.className])))")


def cells_coloured_by_answer(rows):
    """In each column, the same answer has one colour, and two rare or
    uncommon answers have two."""
    for column in range(1, len(rows[0])):
        colours = {}
        for row in rows:
            answer, colour = row[column][0], row[column][1]
            if answer and colours.setdefault(answer, colour) != colour:
                return False
        telling = {a: c for a, c in colours.items() if c not in ("rgba(0, 0, 0, 0)", GREY)}
        if len(set(telling.values())) != len(telling):
            return False
    return True


def check_group_page(browser, report, rows, screenshots):
    """The group's page: a grid of its members by places, the same answer
    in the same colour, every pair of the group linked."""
    index = Document(browser.dom(os.path.join(report, "index.html")))
    group_links = [a["href"] for a, t in index.anchors if "group-page" in a.get("class", "")]
    check(group_links == ["pages/group-001.html"], "the group's page linked from the index: %r" % group_links)
    path = os.path.join(report, group_links[0])
    page = Document(browser.dom(path))
    check(page.title.startswith("group 1: 3 submissions: ") and "subs/orig.c" in page.title, page.title)
    cells = [[row[0]] + [cell[:2] for cell in row[1:]] for row in browser.run(path, [GRID_CELLS])[0]]
    by_member = {row[0]: row[1:] for row in cells}
    check(sorted(by_member) == sorted(["subs/orig.c", "subs/third.c", "subs/" + HOSTILE_NAME]),
          "a row per member: %r" % sorted(by_member))
    orig, third, renamed = by_member["subs/orig.c"], by_member["subs/third.c"], by_member["subs/" + HOSTILE_NAME]
    region = 0
    check(orig[region] == third[region] and orig[region][1] not in ("rgba(0, 0, 0, 0)",),
          "orig.c and third.c wrote the same region: the same coloured answer: %r %r" % (orig, third))
    check(renamed[region] == orig[region], "the renamed copy's region is the same answer, names aside: %r %r"
          % (renamed, orig))
    slot = 1
    check(orig[slot] == third[slot] == renamed[slot], "all wrote the same slot: %r" % cells)
    check(cells_coloured_by_answer(cells), "one colour per answer: %r" % cells)
    pairs = sorted(a["href"] for a, t in page.anchors if a["href"][:1].isdigit())
    check(pairs == sorted("%05d.html" % int(row[0]) for row in rows), "every pair of the group: %r" % pairs)
    browser.screenshot(path, os.path.join(screenshots, "similar-report-group.png"), "1100,700")


def check_printed(browser, report, screenshots, pages):
    """A pair's page and a group's print to A4: no navigation, every line
    of both sides readable, and at the foot of every sheet the cohort's
    size, the date, the version and the command. The sheets are rendered
    with pdftoppm for a person to look at."""
    missing = [tool for tool in ("pdftotext", "pdfinfo", "pdftoppm") if not shutil.which(tool)]
    if missing:
        # A missing test dependency fails the test: scripts/install-deps.sh test installs it.
        raise SystemExit("FAIL: " + ", ".join(missing) + " missing (package poppler-utils): "
                         "the printed pages cannot be checked")
    for name in pages:
        pdf = os.path.join(screenshots, "similar-print-" + name.replace("/", "-").replace(".html", ".pdf"))
        browser.pdf(os.path.join(report, name), pdf)
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
        sheets = int(info.split("Pages:")[1].split()[0])
        check("(A4)" in info and sheets >= 1, "%s prints on A4: %r" % (name, info))
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
        per_sheet = text.split("\f")[:sheets]
        for number, sheet in enumerate(per_sheet, 1):
            check("21 submissions compared" in sheet and "answer-audit" in sheet and "similar template.c subs" in sheet,
                  "%s: sheet %d has the footer: %r" % (name, number, sheet[-400:]))
        check("All pairs" not in text and "keys:" not in text, "%s: no navigation on paper" % name)
        page = Document(browser.dom(os.path.join(report, name)))
        # Every word of every cell, whichever side: none cut off or hidden
        # (a line may wrap, a word that fits a column does not break).
        for _, cells in page.rows:
            for cell in cells:
                for word in cell.split():
                    check(len(word) > 30 or word in text, "%s: %r of %r readable on paper" % (name, word, cell))
        subprocess.run(["pdftoppm", "-r", "60", "-png", pdf, pdf[:-4]], check=True)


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
        check(not any(tag in ("b", "i", "img") for tag, _ in index.elements), "no element from a name")
        scripts = [a for tag, a in index.elements if tag == "script"]
        check(scripts == [{}], "the index's one script is its own, inline: %r" % scripts)
        links = sorted({a.get("href") for tag, a in index.elements if tag == "a" and a.get("href", "").startswith("pages/0")})
        check(links == ["pages/00001.html", "pages/00002.html", "pages/00003.html"], "a page per pair: %r" % links)
        check("Group 1</a>: 3 submissions" in browser.dom(os.path.join(report, "index.html")), "the group is listed")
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
            title = Document(text).title
            if "orig.c" in title and "javascript:alert" in title:
                break
        page = Document(text)
        check(page.title.startswith("pair "), "the page's title: %r" % page.title)
        check(not any(tag in ("img", "b", "i") for tag, _ in page.elements), "nothing injected")
        scripts = [a.get("src") for tag, a in page.elements if tag == "script"]
        check(scripts == ["../page.js", "../marks.js"], "the page's scripts are the report's own: %r" % scripts)
        answer_rows = [cells for _, cells in page.rows if len(cells) == 4 and cells[0] not in ("",) or
                       (len(cells) == 4 and cells[2] != "")]
        lines_a = {cells[0]: cells[1] for cells in answer_rows if cells[0].isdigit()}
        lines_b = {cells[2]: cells[3] for cells in answer_rows if cells[2].isdigit()}
        first = str(REGION_FIRST_LINE)
        side_of_orig = lines_a if any("acc" in t for t in lines_a.values()) else lines_b
        side_of_copy = lines_b if side_of_orig is lines_a else lines_a
        check(side_of_orig.get(first) == "    int k = 7;", "the first region line of orig.c: %r" % side_of_orig)
        check(side_of_copy.get(first) == "    int p = 7;", "the first region line of the renamed copy: %r" % side_of_copy)
        hostile = [t for t in side_of_orig.values() if "pwned" in t]
        check(hostile == ["        acc = acc * k % 1009; " + HOSTILE_COMMENT], "hostile code shown as text: %r" % hostile)
        shared = [a for tag, a in page.elements if tag == "td" and "shared" in a.get("class", "")]
        check(len(shared) >= 8 and all("shared by" in a.get("title", "") for a in shared),
              "shared lines marked, each with why: %d" % len(shared))
        check("not proof" in text, "the page says a score is not proof")
        # The region both share, third.c wrote too: named, and linked to its
        # own pair with one of them.
        also = [(a, t) for a, t in page.anchors if "also" in a.get("class", "")]
        check(also and all(t.startswith("subs/third.c (pair ") and a["href"] in [l[6:] for l in links]
                           for a, t in also), "the third holder linked to its pair: %r" % also)
        holders = [t for t in page.texts.get("holders", [])]
        check(all(t.startswith("A, B") for t in holders), "the holders: %r" % holders)
        check("the same name or constant;" not in text and "name or constant<" not in text,
              "names and constants shared are named")
        browser.screenshot(os.path.join(report, "index.html"),
                           os.path.join(screenshots, "similar-report-index.png"), "1100,600")
        browser.screenshot(os.path.join(report, link),
                           os.path.join(screenshots, "similar-report-pair.png"), "1100,1100")
        check_index_and_steps(browser, report, rows, result.stdout.decode())
        check_group_page(browser, report, rows, screenshots)
        check_printed(browser, report, screenshots, [link, "pages/group-001.html"])
        check_rarity_marks(browser, tool, directory, screenshots)
        check_code_as_written(browser, tool, directory)
        check_audits(browser, tool, directory)
    print("similar report rendered and checked in Chromium; screenshots in " + screenshots)


main()
