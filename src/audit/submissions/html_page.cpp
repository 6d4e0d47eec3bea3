#include "audit/submissions/html_page.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <vector>

#include "audit/analysis/character_diff.h"
#include "audit/analysis/text_encoding.h"
#include "audit/output/counted_words.h"
#include "audit/output/html_text.h"
#include "audit/output/file_lines.h"
#include "audit/output/html_assets.h"

namespace {

// The cells of one line of a block, number and text; marks holds the
// line's changed stretches where it is a changed line alike the one it
// faces; another changed line is marked whole.
std::string lineCells(const ReportedLine* line, bool submission, bool changed, bool utf8File,
                      const std::vector<ByteRange>* marks) {
    if (line == nullptr) return "<td class=\"number\"></td><td class=\"text\"></td>";
    std::string cells = "<td class=\"number\"";
    if (!submission) {
        cells += ">" + std::to_string(line->formLine);
    } else if (line->sourceLine == 0) {
        cells += " title=\"an empty line its region's Begin line adds\">+";
    } else {
        std::string masked = line->maskedLine > 0 ? std::to_string(line->maskedLine) : "–";
        cells += " title=\"line " + std::to_string(line->sourceLine) + " of the submission; line " +
                 masked + " of its masked copy\">" + std::to_string(line->sourceLine) +
                 "<small>" + masked + "</small>";
    }
    cells += "</td><td class=\"text";
    cells += changed ? " changed\">" : "\">";
    const char* tag = submission ? "ins" : "del";
    if (marks != nullptr) return cells + markedLineAsHtml(line->text, utf8File, *marks, tag) + "</td>";
    // A line without a counterpart: all but its blanks at either end.
    const std::string& text = line->text;
    size_t first = text.find_first_not_of(" \t");
    if (!changed || first == std::string::npos) return cells + lineAsHtml(text, utf8File) + "</td>";
    size_t end = text.find_last_not_of(" \t") + 1;
    return cells + markedLineAsHtml(text, utf8File, {{first, end}}, tag) + "</td>";
}

// The rows of a block: the common line before, the changed lines lined up
// by alignLines, the changed characters of two lines alike marked and
// every other changed line marked whole, the common line after.
std::string blockRows(const ReportedBlock& block, bool utf8File) {
    const std::vector<ReportedLine>& left = block.templateLines;
    const std::vector<ReportedLine>& right = block.submissionLines;
    const size_t before = block.contextBefore ? 1 : 0;
    const size_t after = block.contextAfter ? 1 : 0;
    std::vector<std::string_view> leftChanged, rightChanged;
    for (size_t i = before; i + after < left.size(); ++i) leftChanged.push_back(left[i].text);
    for (size_t j = before; j + after < right.size(); ++j) rightChanged.push_back(right[j].text);
    auto row = [&](const ReportedLine* templateLine, const ReportedLine* submissionLine, bool changed,
                   bool alike) {
        CharacterDiff diff;
        if (alike) diff = diffCharacters(templateLine->text, false, submissionLine->text, utf8File);
        return "<tr>" + lineCells(templateLine, false, changed, false, alike ? &diff.left : nullptr) +
               lineCells(submissionLine, true, changed, utf8File, alike ? &diff.right : nullptr) +
               "</tr>\n";
    };
    std::string html = "<tbody>\n";
    if (block.encodingOnly)
        html += "<tr class=\"encoding-only\"><td colspan=\"4\">encoding only: the submission's lines "
                "are the template's, saved in UTF-8</td></tr>\n";
    if (before) html += row(&left.front(), &right.front(), false, false);
    for (const LinePair& pair : alignLines(leftChanged, false, rightChanged, utf8File)) {
        assert(!pair.alike || (pair.left >= 0 && pair.right >= 0));
        html += row(pair.left >= 0 ? &left[before + pair.left] : nullptr,
                    pair.right >= 0 ? &right[before + pair.right] : nullptr, true, pair.alike);
    }
    if (after) html += row(&left.back(), &right.back(), false, false);
    return html + "</tbody>\n";
}

// Each block side by side with the template; "" where there is none.
std::string differencesSection(const SubmissionResult& result, const std::string& templatePath) {
    if (result.differences.empty()) return "";
    std::string html = "<h2 id=\"differences\">Changed fixed text (" + std::to_string(result.differences.size()) +
                       (result.differences.size() == 1 ? " block" : " blocks") + ")</h2>\n";
    html += "<p class=\"legend\">The template on the left, the submission on the right; changed "
            "lines have a yellow ground, and in them <del>what the template has</del> and "
            "<ins>what the submission has instead</ins>, character by character, under the "
            "comparison's blank rules (blanks at either end of a line do not count, a run of blanks "
            "is one blank). Where blanks are the change, <code><ins><span class=\"sp\"> </span></ins></code> "
            "marks a blank and <code><ins><span class=\"tab\">    </span></ins></code> a tab. A submission line shows "
            "its own number and, in small print, its number in the masked copy (– where the masked "
            "copy leaves it out); + marks an empty line that its region's Begin line adds.</p>\n";
    html += "<table class=\"diff\">\n<colgroup><col class=\"number\"><col class=\"text\">"
            "<col class=\"number\"><col class=\"text\"></colgroup>\n<thead><tr><th colspan=\"2\">"
            "template: " + pathAsHtml(templatePath) + "</th><th colspan=\"2\">submission: " +
            pathAsHtml(result.path) + "</th></tr></thead>\n";
    for (const ReportedBlock& block : result.differences) html += blockRows(block, result.utf8);
    return html + "</table>\n";
}

// The mark of the NUL or Ctrl-Z that hides the text after it.
std::string hiderMark(FlagKind by) {
    return by == FlagKind::kNul ? "<span class=\"hider\" title=\"a NUL byte: the rest of the line is hidden "
                                  "from the examinee's tool\">NUL</span>"
                                : "<span class=\"hider\" title=\"a Ctrl-Z: the rest of the file is hidden "
                                  "from the examinee's tool\">Ctrl-Z</span>";
}

// Whether the examinee's tool reads a line of the submission in pieces.
bool readInPieces(const SubmissionResult& result) {
    for (const Flag& flag : result.flags)
        if (flag.kind == FlagKind::kLongLine) return true;
    return false;
}

// The file's lines that violations are reported on, and those that hold
// hidden text, each ascending.
std::vector<int> violationLinesOf(const SubmissionResult& result) {
    std::vector<int> lines;
    for (const ReportedViolation& violation : result.violations) lines.push_back(violation.sourceLine);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<int> hiddenLinesOf(const SubmissionResult& result) {
    std::vector<int> lines;
    for (const HiddenLine& hidden : result.hidden) lines.push_back(hidden.line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The most bytes of a line an excerpt shows.
constexpr size_t kExcerptLineBytes = 400;

// The most places with violations, and excerpts around violations outside
// the marked places, that a page shows.
constexpr size_t kMostPlacesShown = 50;
constexpr int kMostArounds = 10;

// The most lines an excerpt of the file shows on a page.
constexpr int kMostExcerptLines = 200;

// The most lines the view of the whole file shows: far more than any
// answer, and a page a browser still opens.
constexpr size_t kMostViewedLines = 50000;

// Lines first to last of the file (clamped to it) as the rows of a table,
// numbered as in the file, each number a link to that line in the view of
// the whole file; a line in marked (ascending) gets the class markedClass,
// and where countedLines is given, the lines in it their number as the
// examinee's tool counts them.
std::string excerptRows(const SubmissionResult& result, const std::vector<std::string_view>& lines, int first,
                        int last, const std::string& fileView, const std::vector<int>& marked,
                        const char* markedClass, const std::vector<int>* countedLines) {
    first = std::max(first, 1);
    last = std::min(last, static_cast<int>(lines.size()));
    std::string html;
    for (int line = first; line <= last; ++line) {
        if (line - first == kMostExcerptLines) {
            html += "<tr><td></td>" + std::string(countedLines != nullptr ? "<td></td>" : "") +
                    "<td class=\"line\">… " + counted(static_cast<size_t>(last - line + 1), "more line", "more lines") + " in the whole submission" + "</td></tr>\n";
            break;
        }
        const bool isMarked = std::binary_search(marked.begin(), marked.end(), line);
        html += std::string("<tr") + (isMarked ? std::string(" class=\"") + markedClass + "\"" : "") +
                "><td class=\"number\"><a href=\"" + fileView + "#L" + std::to_string(line) + "\">" +
                std::to_string(line) + "</a></td>";
        if (countedLines != nullptr) {
            auto at = std::lower_bound(countedLines->begin(), countedLines->end(), line);
            html += "<td class=\"counted\">" +
                    (at != countedLines->end() && *at == line ? std::to_string(at - countedLines->begin() + 1)
                                                              : std::string()) +
                    "</td>";
        }
        // A line the examinee's tool reads in pieces: its start, as the
        // violations show its pieces and the view of the whole file all of it.
        const std::string_view text = lines[static_cast<size_t>(line) - 1];
        const std::string_view start = cutAtCharacter(text, kExcerptLineBytes, result.utf8);
        html += "<td class=\"line\">" + lineAsHtml(start, result.utf8) +
                (start.size() < text.size() ? " … (" + std::to_string(text.size()) + " bytes)" : std::string()) +
                "</td></tr>\n";
    }
    return html;
}

// A violation's line as in the file; where the audit found text hidden on
// it after a NUL, that text in its own style after the NUL's mark. (A line
// the check reads in pieces is shown plainly: a NUL hides only the rest of
// its piece.)
std::string violationLine(const SubmissionResult& result, const ReportedViolation& violation) {
    const std::string& text = violation.lineText;
    const size_t nul = text.find('\0');
    bool hiddenHere = false;
    for (const HiddenLine& hidden : result.hidden)
        hiddenHere = hiddenHere || (hidden.by == FlagKind::kNul && hidden.line == violation.sourceLine);
    if (nul == std::string::npos || !hiddenHere || readInPieces(result)) return lineAsHtml(text, result.utf8);
    return lineAsHtml(text.substr(0, nul), result.utf8) + hiderMark(FlagKind::kNul) +
           "<span class=\"hidden-text\">" + lineAsHtml(text.substr(nul + 1), result.utf8) + "</span>";
}

// Each marked place that holds a violation as the file holds it, lines
// numbered as in the file, those the line limit counts numbered as the
// examinee's tool counts them, the violations' lines marked; a violation
// in no place (after the end marker), with a few lines around it. Nothing
// where the file's bytes were not kept.
std::string placesOfViolations(const SubmissionResult& result, const std::string& fileView) {
    if (result.bytes.empty()) return "";
    const std::vector<std::string_view> lines = fileLines(result.bytes);
    const std::vector<int> violationLines = violationLinesOf(result);
    std::string html;
    auto excerpt = [&](int first, int last, const char* what, const std::vector<int>* counted) {
        first = std::max(first, 1);
        last = std::min(last, static_cast<int>(lines.size()));
        if (first > last) return;
        html += "<h3>Lines " + std::to_string(first) + "–" + std::to_string(last) + ": " + what + "</h3>\n" +
                "<table class=\"excerpt\">\n<tr><th>Line</th>" +
                (counted != nullptr ? "<th title=\"the lines the line limit counts, numbered as the examinee's "
                                      "tool counts them\">Counted</th>"
                                    : "") +
                "<th>Text</th></tr>\n" +
                excerptRows(result, lines, first, last, fileView, violationLines, "violation-line", counted) +
                "</table>\n";
    };
    for (size_t i = 0; i < result.violationPlaces.size(); ++i) {
        if (i == kMostPlacesShown) {
            html += "<p>… " + counted(result.violationPlaces.size() - i, "more place", "more places") +
                    " with violations: the whole submission shows them.</p>\n";
            break;
        }
        const ReportedPlace& place = result.violationPlaces[i];
        excerpt(place.firstLine, place.lastLine, "the marked place as the file holds it", &place.countedLines);
    }
    // A violation in no place (text after the end marker): the lines around it.
    int shownUpTo = 0;
    int arounds = 0;
    for (const ReportedViolation& violation : result.violations) {
        if (violation.place >= 0 || violation.sourceLine <= shownUpTo) continue;
        if (++arounds > kMostArounds) {
            html += "<p>… more violations outside the marked places: the whole submission shows them.</p>\n";
            break;
        }
        excerpt(violation.sourceLine - 3, violation.sourceLine + 3, "around the violation", nullptr);
        shownUpTo = violation.sourceLine + 3;
    }
    if (html.empty()) return "";
    return "<p class=\"legend\">Lines are numbered as in the file (a line over " +
           std::to_string(kLineReadLimit) +
           " bytes is one line here, several for the examinee's tool). Counted: the region's lines its "
           "line limit counts, numbered as the examinee's tool counts them; empty lines and lines of a "
           "lone <code>{</code> or <code>}</code> are not counted. <span class=\"violation-line\">A "
           "line a violation is reported on</span> is marked.</p>\n" + html;
}

// The violations as the examinee's tool reports them, each with its line
// (of a line read in pieces, the piece), then the places they are in;
// "" where there is none.
std::string violationsSection(const SubmissionResult& result, const std::string& fileView) {
    if (result.violations.empty()) return "";
    std::string html = "<h2 id=\"violations\">Violations (" + std::to_string(result.violations.size()) + ")</h2>\n";
    if (readInPieces(result))
        html += "<p class=\"legend\">On a line over " + std::to_string(kLineReadLimit) +
                " bytes, which the examinee's tool reads in pieces, each counted as a line, a "
                "violation shows the piece it was found in, not the whole line.</p>\n";
    html += "<table class=\"violations\">\n<tr><th>Line</th><th>Message</th><th>The line</th></tr>\n";
    for (const ReportedViolation& violation : result.violations) {
        html += "<tr><td>" + std::to_string(violation.line) + "</td><td>";
        appendEscaped(&html, gbkToUtf8(violation.message));
        html += "</td><td class=\"line\">" + violationLine(result, violation) + "</td></tr>\n";
    }
    return html + "</table>\n" + placesOfViolations(result, fileView);
}

// Each flag with its first line and what it means; "" where there is none.
std::string flagsSection(const SubmissionResult& result) {
    if (result.flags.empty()) return "";
    std::string html = "<h2 id=\"flags\">Flags (" + std::to_string(result.flags.size()) + ")</h2>\n<ul>\n";
    for (const Flag& flag : result.flags) {
        html += "<li><b>" + std::string(flagName(flag.kind)) + "</b>";
        if (flag.line > 0) html += ", first on line " + std::to_string(flag.line);
        html += ": " + escapeHtml(flagMeaning(flag.kind)) + "</li>\n";
    }
    return html + "</ul>\n";
}

// Markers missing, added or with other limits; "" where there is none.
std::string structureSection(const SubmissionResult& result) {
    if (result.structure.empty()) return "";
    std::string html = "<h2 id=\"structure\">Structure (" + std::to_string(result.structure.size()) + ")</h2>\n<ul>\n";
    for (const StructureFinding& finding : result.structure) {
        html += "<li>";
        appendVisible(&html, utf8OrReplaced(finding.message));
        html += "</li>\n";
    }
    return html + "</ul>\n";
}

// What the page has no section for, in a line, so that what there is
// comes first: "No violations; no flags; every marker as in the template."
// Nothing of that is said of a file that was not audited.
std::string nothingFound(const SubmissionResult& result) {
    if (result.status == Status::kUnreadable || result.status == Status::kSkipped) return "";
    std::vector<const char*> nothing;
    if (result.violations.empty()) nothing.push_back("no violations");
    if (result.flags.empty()) nothing.push_back("no flags");
    if (result.structure.empty()) nothing.push_back("every marker as in the template");
    if (result.differences.empty()) nothing.push_back("no change to the fixed text");
    if (nothing.empty()) return "";
    std::string html = "<p class=\"nothing\">";
    for (size_t i = 0; i < nothing.size(); ++i) {
        std::string item = nothing[i];
        if (i == 0) item[0] = static_cast<char>(item[0] - 'a' + 'A');
        html += (i > 0 ? "; " : "") + item;
    }
    return html + ".</p>\n";
}

// The lines around the hidden ones, as the file holds them, the hidden
// lines marked: where the hidden text stands among the rest. Nothing where
// the file's bytes were not kept.
std::string hiddenContext(const SubmissionResult& result, const std::string& fileView) {
    if (result.bytes.empty()) return "";
    const std::vector<std::string_view> lines = fileLines(result.bytes);
    const std::vector<int> hiddenLines = hiddenLinesOf(result);
    // Two lines before and after each, stretches that meet joined.
    std::vector<std::pair<int, int>> spans;
    for (int line : hiddenLines) {
        if (!spans.empty() && line - 2 <= spans.back().second + 1)
            spans.back().second = std::max(spans.back().second, line + 2);
        else
            spans.push_back({line - 2, line + 2});
    }
    std::string html = "<h3>Where it stands in the file</h3>\n<table class=\"excerpt\">\n"
                       "<tr><th>Line</th><th>Text, control bytes as their pictures</th></tr>\n";
    int rows = 0;
    for (size_t i = 0; i < spans.size() && rows < kMostExcerptLines; ++i) {
        if (i > 0) html += "<tr><td></td><td class=\"line\">…</td></tr>\n";
        const int last = std::min(spans[i].second, spans[i].first + kMostExcerptLines - rows - 1);
        html += excerptRows(result, lines, spans[i].first, last, fileView, hiddenLines, "hidden-line", nullptr);
        rows += last - std::max(spans[i].first, 1) + 1;
    }
    return html + "</table>\n";
}

// Each line holding hidden text as it stands in the file: what the check
// sees of it, then the byte that hides the rest, named, then the hidden
// bytes in their own style.
std::string hiddenSection(const SubmissionResult& result, const std::string& fileView) {
    if (result.hidden.empty()) return "";
    std::string html = "<h2 id=\"hidden\">Hidden text (" + std::to_string(result.hidden.size()) +
                       (result.hidden.size() == 1 ? " line" : " lines") + ")</h2>\n"
                       "<p class=\"legend\">Bytes the examinee's tool never sees, on their lines: what "
                       "follows a NUL byte on its line, and everything after a Ctrl-Z. What the tool "
                       "sees is shown plainly, <span class=\"hidden-text\">the hidden text</span> in "
                       "this style after the mark of what hid it.</p>\n"
                       "<table class=\"hidden\">\n<tr><th>Line</th><th>Hidden by</th><th>The line</th></tr>\n";
    for (const HiddenLine& hidden : result.hidden) {
        const bool nul = hidden.by == FlagKind::kNul;
        html += "<tr><td>" + std::to_string(hidden.line) + "</td><td>" +
                (nul ? "a NUL" : hidden.hiderOnLine ? "a Ctrl-Z" : "a Ctrl-Z on an earlier line") +
                "</td><td class=\"line\">";
        if (hidden.hiderOnLine) html += lineAsHtml(hidden.before, result.utf8) + hiderMark(hidden.by);
        html += "<span class=\"hidden-text\">" + lineAsHtml(hidden.bytes, result.utf8) + "</span></td></tr>\n";
    }
    html += "</table>\n" + hiddenContext(result, fileView);
    if (!result.hiddenViolations.empty()) {
        html += "<p>With the hidden bytes counted, the check would also report:</p>\n<ul>\n";
        for (const ReportedViolation& violation : result.hiddenViolations) {
            html += "<li>";
            appendEscaped(&html, gbkToUtf8(violation.message));
            html += "</li>\n";
        }
        html += "</ul>\n";
    }
    return html;
}

// A status as the index shows it: a word on its colour.
std::string statusBadge(Status status) {
    std::string name = statusName(status);
    return "<span class=\"status-" + name + "\"><span class=\"status\">" + name + "</span></span>";
}

// A step to another page (rel "prev" or "next"), or where there is none,
// the words atEnd.
std::string step(const PageLink* page, const char* rel, const char* words, const char* atEnd) {
    if (page == nullptr) return std::string("<span class=\"end\">") + atEnd + "</span>\n";
    std::string html = std::string("<a rel=\"") + rel + "\" href=\"" + page->file + "\">";
    if (std::string_view(rel) == "prev") html += "← ";
    html += words + std::string(": <code>") + page->path + "</code> " + statusBadge(page->status);
    if (std::string_view(rel) == "next") html += " →";
    return html + "</a>\n";
}

// The bar of steps at the top and the bottom of a page, with its keys.
std::string steps(const PageLink* previous, const PageLink* next) {
    return "<nav class=\"steps\" aria-label=\"submissions to look at\">\n"
           "<a class=\"to-index\" href=\"../index.html\">All submissions</a>\n" +
           step(previous, "prev", "previous", "the first to look at") +
           step(next, "next", "next", "the last to look at") +
           "<span class=\"keys\">keys: <kbd>j</kbd> or <kbd>n</kbd> next, <kbd>k</kbd> or "
           "<kbd>p</kbd> previous, <kbd>i</kbd> all submissions</span>\n</nav>\n";
}

}  // namespace

std::string pageFileName(size_t row) {
    char name[32];
    snprintf(name, sizeof name, "%05zu.html", row);
    return name;
}

std::string fileViewName(size_t row) {
    char name[40];
    snprintf(name, sizeof name, "%05zu-file.html", row);
    return name;
}

std::string fileViewPage(const SubmissionResult& result, const std::string& page) {
    const std::vector<std::string_view> lines = fileLines(result.bytes);
    const std::vector<int> violationLines = violationLinesOf(result);
    const std::vector<int> hiddenLines = hiddenLinesOf(result);
    std::string html = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" +
                       pathAsPlainText(result.path) + ": the whole file – answer-audit</title>\n"
                       "<link rel=\"stylesheet\" href=\"../" + kStyleSheetName + "\">\n</head>\n<body>\n"
                       "<nav class=\"steps\"><a href=\"" + page + "\">← its audit</a>\n"
                       "<a href=\"../index.html\">All submissions</a></nav>\n"
                       "<h1><code>" + pathAsHtml(result.path) + "</code>: the whole file</h1>\n"
                       "<p class=\"legend\">" + counted(lines.size(), "line", "lines") +
                       ", numbered as in the file, control bytes as their pictures. <span class=\"violation-line\">A line a violation is reported on</span> "
                       "and <span class=\"hidden-line\">a line with hidden text</span> are marked.</p>\n"
                       "<table class=\"excerpt whole\">\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == kMostViewedLines) {
            html += "<tr><td></td><td class=\"line\">… " +
                    counted(lines.size() - i, "more line", "more lines") + ", not shown here</td></tr>\n";
            break;
        }
        const int line = static_cast<int>(i) + 1;
        const char* marked = std::binary_search(hiddenLines.begin(), hiddenLines.end(), line)
                                 ? " class=\"hidden-line\""
                             : std::binary_search(violationLines.begin(), violationLines.end(), line)
                                 ? " class=\"violation-line\""
                                 : "";
        html += std::string("<tr id=\"L") + std::to_string(line) + "\"" + marked + "><td class=\"number\">" +
                std::to_string(line) + "</td><td class=\"line\">" + lineAsHtml(lines[i], result.utf8) +
                "</td></tr>\n";
    }
    return html + "</table>\n</body>\n</html>\n";
}

PageParts submissionPage(const SubmissionResult& result, const std::string& templatePath,
                         const std::string& fileView) {
    PageParts page;
    const std::string status = statusName(result.status);
    page.top = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" +
               pathAsPlainText(result.path) + ": " + status + " – answer-audit</title>\n"
               "<link rel=\"stylesheet\" href=\"../" + kStyleSheetName + "\">\n</head>\n<body>\n";
    page.middle = "<h1><code>" + pathAsHtml(result.path) + "</code> " + statusBadge(result.status) +
                  "</h1>\n<p class=\"status-" + status + "\">Status: <span class=\"status\">" + status +
                  "</span>: " + escapeHtml(statusMeaning(result.status));
    if (!result.reason.empty()) {
        page.middle += " Reason: ";
        appendVisible(&page.middle, utf8OrReplaced(result.reason));
        page.middle += ".";
    }
    if (result.onlyEncodingDiffers())
        page.middle += " Every difference is of encoding only: the submission is the template's text "
                       "saved in UTF-8.";
    if (result.utf8) page.middle += " Its lines are shown as UTF-8, the encoding it reads in.";
    if (result.blankPlaces > 0)
        page.middle += " " + counted(static_cast<size_t>(result.blankPlaces), "marked place", "marked places") +
                       " left blank, as distributed.";
    page.middle += "</p>\n";
    if (!fileView.empty())
        page.middle += "<p class=\"file-view\"><a href=\"" + fileView + "\">The whole submission</a>, every "
                       "line numbered as in the file.</p>\n";
    page.middle += nothingFound(result) + hiddenSection(result, fileView) + violationsSection(result, fileView) +
                   flagsSection(result) + structureSection(result) + differencesSection(result, templatePath);
    page.bottom = std::string("<script src=\"../") + kPageScriptName + "\"></script>\n</body>\n</html>\n";
    return page;
}

std::string pageWithSteps(const PageParts& page, const PageLink* previous, const PageLink* next) {
    const std::string nav = steps(previous, next);
    return page.top + nav + page.middle + nav + page.bottom;
}
