#include "audit/similar/similar_html.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "audit/output/counted_words.h"
#include "audit/output/html_assets.h"
#include "audit/output/html_text.h"
#include "audit/output/report_folder.h"
#include "audit/output/report_folder_file.h"
#include "audit/similar/aligned_rows.h"
#include "audit/similar/written_lines.h"

namespace fs = std::filesystem;

namespace {

const char kStyle[] = R"(body { font: 15px/1.45 system-ui, sans-serif; margin: 1.5em; color: #1d1d1f; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
code, .text { font-family: ui-monospace, "Noto Sans Mono CJK SC", monospace; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 2px 6px; vertical-align: top; text-align: left; }
#pairs { table-layout: fixed; width: 100%; }
#pairs th:nth-child(1), #pairs th:nth-child(2), #pairs th:nth-child(3), #pairs th:nth-child(4) { width: 5em; }
#pairs td { overflow-wrap: anywhere; }
.answers { table-layout: fixed; width: 100%; }
.answers col.number { width: 3.5em; } .answers col.text { width: calc(50% - 3.5em); }
.answers th { background: #f2f2f2; overflow-wrap: anywhere; }
.answers td.text, .whole td.text { white-space: pre-wrap; overflow-wrap: anywhere; tab-size: 8; }
.answers td.gap { background: repeating-linear-gradient(135deg, #fafafa 0 6px, #eee 6px 8px); }
.whole { border-collapse: collapse; } .whole td { border: none; padding: 0 6px; }
.whole td.number { text-align: right; color: #666; }
.whole tr.in-place td.text, span.in-place { outline: 1px solid #36c; outline-offset: -1px; background: #f3f7ff; }
.tab { position: relative; white-space: pre; }
.status { font-weight: bold; padding: 0 0.3em; border-radius: 3px; background: #eee; }
.status-clean { background: #dff3df; } .status-limits, .status-changed, .status-hidden { background: #fde2e2; }
.flag { background: #fff0c2; padding: 0 0.3em; border-radius: 3px; }
.shared-violations { background: #fde2e2; border-left: 4px solid #b00; padding: 0.2em 1em; }
.grid td.answer { text-align: center; } .grid td.popular { background: #e6e6e6; }
.grid td.own, .grid td.none { color: #888; }
.whole tr.violation-line td.number { background: #fbb; color: #000; }
.tab::before { content: "\2192"; position: absolute; left: 0; color: #b00; }
.answers td.number { text-align: right; color: #666; }
.shared.rare { background: #f6a46b; } .shared.uncommon { background: #ffe08a; }
.shared.popular { background: #e6e6e6; color: #444; }
.answers td.shared { cursor: default; }
.answers td.shared::before { content: attr(data-mark); float: right; font: 0.75em system-ui, sans-serif;
  color: #555; margin-left: 0.5em; }
.lit { outline: 3px solid #1b4fd8; outline-offset: -3px; }
.fragments li.lit { outline-offset: 1px; }
.swatch { display: inline-block; min-width: 1.4em; text-align: center; border-radius: 3px; margin-right: 0.3em;
  font-size: 0.85em; }
.legend .shared { padding: 0 0.4em; border-radius: 3px; }
.fragments li { margin: 0.3em 0; }
.identical { background: #fde2e2; color: #800; font-weight: bold; padding: 0 0.3em; }
.caution { background: #eef4ff; border-left: 4px solid #36c; padding: 0.5em 1em; }
.bad { color: #b00; background: #fee; border: 1px dotted #b00; }
.control { color: #06c; }
nav.steps { display: flex; flex-wrap: wrap; gap: 0.4em 1.2em; align-items: baseline; }
nav.steps .end { color: #888; }
.keys { color: #666; font-size: 0.9em; }
kbd { border: 1px solid #bbb; border-radius: 3px; padding: 0 0.3em; background: #f7f7f7; }
.notice { background: #fff4d6; border-left: 4px solid #c80; padding: 0.5em 1em; }
form.filters { display: flex; flex-wrap: wrap; gap: 0.5em 1.2em; margin: 0.6em 0; }
form.filters input[type=number] { width: 5em; }
#pairs th[data-sort] { cursor: pointer; }
#pairs th[aria-sort=ascending]::after { content: " ▲"; } #pairs th[aria-sort=descending]::after { content: " ▼"; }
.histogram { max-width: 44em; } .histogram text { font: 11px system-ui, sans-serif; fill: #333; }
.histogram .bar { fill: #7a9cc6; } .histogram .reported { fill: #c0504d; }
.histogram .chance { stroke: #000; stroke-dasharray: 4 3; }
.print-footer { margin-top: 2.5em; padding-top: 0.4em; border-top: 1px solid #ccc; color: #666; font-size: 0.85em; }
@media print {
  @page { size: A4; margin: 12mm 10mm 20mm 10mm; }
  body { margin: 0; font-size: 9.5pt; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  nav.steps, form.filters, a.whole-file, .keys { display: none; }
  a { color: inherit; text-decoration: none; }
  .answers { font-size: 8pt; } .answers tr, .grid tr, .fragments li, .whole tr { break-inside: avoid; }
  h1, h2, h3 { break-after: avoid; }
  .answers td.text, .whole td.text { white-space: pre-wrap; overflow-wrap: anywhere; }
  .lit { outline: none; }
  .print-footer { display: none; }
}
)";

const char kCaution[] =
    "<p class=\"caution\">A score says how much rare code two submissions share, weighed by how "
    "few of this cohort wrote the same. It is not proof: read both answers side by side, ask "
    "whether the shared fragments could have been written apart, and hear the examinees.</p>\n";

// What the staff wrote in a decisions file (UTF-8): escaped, its control
// characters shown as pictures.
std::string staffText(const std::string& utf8) {
    std::string html;
    appendVisible(&html, utf8);
    return html;
}

// The page of the pair at index (its rank less one), from another page.
std::string pageLink(size_t index) {
    char name[32];
    snprintf(name, sizeof name, "%05zu.html", index + 1);
    return name;
}

// Text as a CSS string's content: every ASCII byte but letters, digits
// and spaces as a hexadecimal escape, so that no quote, backslash, line
// end or "</style" can end the string or the style; UTF-8 past ASCII as is.
std::string cssString(const std::string& utf8) {
    std::string css;
    for (unsigned char c : utf8) {
        if (c >= 0x80 || std::isalnum(c) || c == ' ') {
            css += static_cast<char>(c);
        } else {
            char escape[8];
            snprintf(escape, sizeof escape, "\\%x ", c);
            css += escape;
        }
    }
    return css;
}

// What a page says at its foot: the cohort, the date, the tool's version
// and the command that made the report; on screen at the end, in print at
// the foot of every sheet (a margin box of the page, where no line of the
// page can run under it).
std::string printFooter(const SimilarRun& run) {
    const std::string words = counted(run.cohort->size(), "submission", "submissions") + " compared · written " +
                              run.date + " by answer-audit " + run.version + " · ";
    return "<footer class=\"print-footer\">" + escapeHtml(words) + "<code>" + staffText(run.command) +
           "</code></footer>\n<style>@media print { @page { @bottom-left { content: \"" + cssString(words + run.command) +
           "\"; font: 7pt system-ui, sans-serif; color: #444; vertical-align: top; padding-top: 3mm; "
           "border-top: 0.5pt solid #999; } } }</style>\n";
}

// The page of a whole submission (by its index in the cohort), from
// another page.
std::string fileViewLink(uint32_t submission) {
    char name[40];
    snprintf(name, sizeof name, "file-%05u.html", submission + 1);
    return name;
}

// The page of group number (from 1), from another page.
std::string groupLink(size_t number) {
    char name[32];
    snprintf(name, sizeof name, "group-%03zu.html", number);
    return name;
}

// A pair in a title: "pair 3: a.c ~ b.c, 0.87" (the title holds plain text).
std::string pairTitle(const SimilarRun& run, const PairMatch& pair, size_t rank) {
    return "pair " + std::to_string(rank) + ": " + pathAsPlainText((*run.cohort)[pair.a].path) + " ~ " +
           pathAsPlainText((*run.cohort)[pair.b].path) + ", " + scoreText(pair.score);
}

// The bar at the top of a pair's page: all pairs, the previous and the
// next in the index's order, with their keys (page.js).
std::string steps(const SimilarRun& run, const std::vector<size_t>& order, size_t at) {
    auto step = [&](size_t position, const char* rel, const char* words, const char* atEnd) {
        if (position >= order.size()) return std::string("<span class=\"end\">") + atEnd + "</span>\n";
        const PairMatch& pair = run.similarity->pairs[order[position]];
        return std::string("<a rel=\"") + rel + "\" href=\"" + pageLink(order[position]) + "\">" +
               (std::string(rel) == "prev" ? "← " : "") + words + ": pair " +
               std::to_string(order[position] + 1) + ", " + scoreText(pair.score) +
               (std::string(rel) == "next" ? " →" : "") + "</a>\n";
    };
    return "<nav class=\"steps\" aria-label=\"pairs\">\n<a class=\"to-index\" href=\"../index.html\">All "
           "pairs</a>\n" +
           step(at - 1, "prev", "previous", "the first pair") + step(at + 1, "next", "next", "the last pair") +
           "<span class=\"keys\">keys: <kbd>j</kbd> or <kbd>n</kbd> next, <kbd>k</kbd> or <kbd>p</kbd> "
           "previous, <kbd>i</kbd> all pairs</span>\n</nav>\n";
}

std::string head(const std::string& title, const std::string& styleLink) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" + title +
           "</title>\n<link rel=\"stylesheet\" href=\"" + styleLink + "\">\n</head>\n<body>\n";
}

// How a shared line is marked: the fragment it is in (the rarest where
// several hold it), its number on the page, why it counts.
struct LineMark {
    int fragment = 0;  ///< counting from 1 on the page
    Rarity rarity = Rarity::kNothing;
    std::string why;
};
// For each line of one side of a place, its mark.
using SharedLines = std::map<int, LineMark>;

void markLines(SharedLines* lines, int first, int last, const LineMark& mark) {
    for (int line = first; line <= last && line - first < 100000; ++line) {
        LineMark& kept = (*lines)[line];
        if (kept.fragment == 0 || mark.rarity > kept.rarity) kept = mark;
    }
}

// What marks an element of a fragment: its rarity's colour, its number,
// why it counts; nothing for a fragment that counts for nothing.
std::string markAttributes(const LineMark& mark, const char* classes) {
    if (mark.rarity == Rarity::kNothing) return std::string(" class=\"") + classes + "\"";
    const std::string number = std::to_string(mark.fragment);
    return std::string(" class=\"") + classes + " shared " + rarityName(mark.rarity) + "\" data-f=\"" +
           number + "\" data-mark=\"" + number + "\" tabindex=\"0\" title=\"" + escapeHtml(mark.why) + "\"";
}

// The legend of the marks, once on a pair's page.
const char kMarksLegend[] =
    "<p class=\"legend\">Shared lines are coloured by how many of the cohort wrote the same: "
    "<span class=\"shared rare\">rare</span> (an honest pair shares it less often than once in 20), "
    "<span class=\"shared uncommon\">uncommon</span> (once in 3 to 20), <span class=\"shared popular\">"
    "popular</span> (more often: it says little). A line shared with no one, or whose sharing counts for "
    "nothing, is not marked. Each fragment has its number; point at or focus (Tab) one of its lines to "
    "light its counterpart on the other side.</p>\n";

std::string numberCell(int line) {
    return "<td class=\"number\">" + (line > 0 ? std::to_string(line) : std::string("+")) + "</td>";
}

// A side of a row: number and text, marked where the line is shared;
// the text as written where the file could be read again, else as kept.
std::string sideCells(const std::pair<int, std::string>* line, const SharedLines& shared,
                      const WrittenLines& written, bool utf8) {
    if (line == nullptr) return "<td class=\"number\"></td><td class=\"text gap\"></td>";
    auto found = shared.find(line->first);
    std::string cells = numberCell(line->first);
    if (found != shared.end())
        cells += "<td" + markAttributes(found->second, "text") + ">";
    else
        cells += "<td class=\"text\">";
    const bool asWritten = written.asWritten() && line->first >= 1;
    return cells + codeLineAsHtml(asWritten ? written.line(line->first) : line->second, utf8) + "</td>";
}

// What matches a line with a line of the other side: the same place in a
// fragment of as many lines on both sides (the first such fragment that
// holds it), else the same code, blanks aside.
using LineKeys = std::map<int, uint64_t>;

uint64_t lineKey(const LineKeys& keys, const std::pair<int, std::string>& line) {
    auto found = keys.find(line.first);
    if (found != keys.end()) return found->second;
    std::string compact;
    for (char c : line.second)
        if (c != ' ' && c != '\t' && c != '\r') compact += c;
    return std::hash<std::string>()(compact) & ~(1ull << 63);
}

// The reported pairs by their two submissions (the smaller first): each
// its index.
using PairIndexes = std::map<std::pair<uint32_t, uint32_t>, size_t>;

PairIndexes pairIndexes(const Similarity& similarity) {
    PairIndexes indexes;
    for (size_t i = 0; i < similarity.pairs.size(); ++i)
        indexes[{similarity.pairs[i].a, similarity.pairs[i].b}] = i;
    return indexes;
}

// Who holds a fragment, after why it counts: the pair's two, then the
// others, each linked to its pair with A, or else with B, where reported.
std::string holdersHtml(const SimilarRun& run, const PairMatch& pair, const Fragment& fragment,
                        const PairIndexes& indexes) {
    bool listed = false;
    const std::vector<uint32_t> others = alsoIn(run, pair, fragment, &listed);
    if (!listed) return "";
    std::string html = ": <span class=\"holders\">A, B";
    for (uint32_t other : others) {
        html += ", ";
        const std::string path = "<code>" + pathAsHtml((*run.cohort)[other].path) + "</code>";
        size_t index = SIZE_MAX;
        for (uint32_t side : {pair.a, pair.b}) {
            auto found = indexes.find({std::min(side, other), std::max(side, other)});
            if (found != indexes.end() && index == SIZE_MAX) index = found->second;
        }
        if (index == SIZE_MAX)
            html += path;
        else
            html += "<a class=\"also\" href=\"" + pageLink(index) + "\">" + path + " (pair " +
                    std::to_string(index + 1) + ")</a>";
    }
    return html + "</span>";
}

// One place: both sides' lines in it, side by side, and its fragments.
// numbered: the fragments numbered on the page so far, counted on;
// writtenA, writtenB: the two files as written.
std::string placeSection(const SimilarRun& run, const PairMatch& pair, int32_t place,
                         const PlaceMatch* match, const PairIndexes& indexes, int* numbered,
                         const WrittenLines& writtenA, const WrittenLines& writtenB) {
    const SubmissionEvidence& a = (*run.cohort)[pair.a];
    const SubmissionEvidence& b = (*run.cohort)[pair.b];
    std::string html = "<section class=\"place\" data-place=\"" + std::to_string(place) +
                       "\" data-rarity=\"" + rarityName(rarityOf(match != nullptr ? match->evidence : 0)) +
                       "\">\n<h2>" + escapeHtml(placeName(run, place));
    if (match != nullptr) {
        html += " — evidence " + scoreText(match->evidence);
        if (match->evidence >= 1 && match->evidence < 40)
            html += " (an honest pair shares this about once in " +
                    std::to_string(static_cast<long long>(std::llround(std::exp(match->evidence)))) + ")";
    }
    html += "</h2>\n";
    SharedLines sharedA, sharedB;
    LineKeys keysA, keysB;
    std::vector<Fragment> fragments;
    if (match != nullptr) fragments = fragmentsOf(*match);
    if (!fragments.empty()) {
        html += "<ul class=\"fragments\">\n";
        for (const Fragment& fragment : fragments) {
            LineMark mark{++*numbered, rarityOf(fragment.evidence),
                          whyItCounts(fragment, run.cohort->size(), sharedNames(a, fragment))};
            const std::string& why = mark.why;
            markLines(&sharedA, fragment.aFirst, fragment.aLast, mark);
            markLines(&sharedB, fragment.bFirst, fragment.bLast, mark);
            if (fragment.aLast - fragment.aFirst == fragment.bLast - fragment.bFirst)
                for (int k = 0; k <= fragment.aLast - fragment.aFirst && k < 100000; ++k) {
                    const uint64_t key = 1ull << 63 | uint64_t(mark.fragment) << 32 | uint32_t(k);
                    keysA.emplace(fragment.aFirst + k, key);
                    keysB.emplace(fragment.bFirst + k, key);
                }
            html += "<li" + markAttributes(mark, "fragment") + "><span class=\"swatch\">" +
                    std::to_string(mark.fragment) + "</span> " +
                    (mark.rarity == Rarity::kNothing ? "counts for nothing" : rarityName(mark.rarity)) +
                    ": lines " + std::to_string(fragment.aFirst) + "–" + std::to_string(fragment.aLast) +
                    " of A and " + std::to_string(fragment.bFirst) + "–" + std::to_string(fragment.bLast) +
                    " of B: " + escapeHtml(why) + holdersHtml(run, pair, fragment, indexes) + "</li>\n";
        }
        html += "</ul>\n";
    }
    // Answers in several places: the places' own sections show their lines.
    if (place == kAnswerPairsPlace) return html + "</section>\n";
    // Names and constants: the shared lines only, not every line twice.
    int32_t shownPlace = place;
    std::vector<std::pair<int, std::string>> linesA, linesB;
    if (place == kNamesPlace) {
        for (const auto& entry : sharedA)
            for (auto& line : linesOf(a, shownPlace, entry.first, entry.first)) linesA.push_back(line);
        for (const auto& entry : sharedB)
            for (auto& line : linesOf(b, shownPlace, entry.first, entry.first)) linesB.push_back(line);
    } else {
        linesA = linesOf(a, shownPlace, 0, INT32_MAX);
        linesB = linesOf(b, shownPlace, 0, INT32_MAX);
    }
    html += "<table class=\"answers\"><colgroup><col class=\"number\"><col class=\"text\">"
            "<col class=\"number\"><col class=\"text\"></colgroup>\n<thead><tr><th colspan=\"2\">A: " +
            pathAsHtml(a.path) + "</th><th colspan=\"2\">B: " + pathAsHtml(b.path) +
            "</th></tr></thead>\n<tbody>\n";
    // Matching lines face each other; a line that matches none faces a gap.
    std::vector<uint64_t> keyedA, keyedB;
    for (const auto& line : linesA) keyedA.push_back(lineKey(keysA, line));
    for (const auto& line : linesB) keyedB.push_back(lineKey(keysB, line));
    const std::vector<AlignedRow> rows = alignedRows(keyedA, keyedB);
    for (const AlignedRow& row : rows)
        html += std::string(row.a >= 0 && row.b >= 0 ? "<tr>" : "<tr class=\"unmatched\">") +
                sideCells(row.a >= 0 ? &linesA[size_t(row.a)] : nullptr, sharedA, writtenA, a.utf8) +
                sideCells(row.b >= 0 ? &linesB[size_t(row.b)] : nullptr, sharedB, writtenB, b.utf8) + "</tr>\n";
    if (rows.empty()) html += "<tr><td colspan=\"4\">(nothing written on either side)</td></tr>\n";
    html += "</tbody></table>\n</section>\n";
    return html;
}

// A submission's status and flags from this run's audit, in a line.
std::string statusHtml(const AuditFindings& audit) {
    std::string html = std::string("<span class=\"status status-") + statusName(audit.status) + "\">" +
                       statusName(audit.status) + "</span>";
    for (const Flag& flag : audit.flags)
        html += std::string(" <span class=\"flag\" title=\"") + escapeHtml(flagMeaning(flag.kind)) + "\">" +
                flagName(flag.kind) + (flag.line > 0 ? " (line " + std::to_string(flag.line) + ")" : "") +
                "</span>";
    if (audit.violationCount > 0) html += ", " + counted(audit.violationCount, "violation", "violations");
    return html;
}

// A violation in a line: where, the examinee's tool's message, the line.
std::string violationHtml(const ReportedViolation& violation, bool utf8, const std::string& lineLink) {
    return "<a href=\"" + lineLink + "\">line " + std::to_string(violation.sourceLine) + "</a>: " +
           lineAsHtml(violation.message, false) + ": <code>" + codeLineAsHtml(violation.lineText, utf8) +
           "</code>";
}

// Both sides' audits from this run, each linked to its findings, and the
// violations the two share word for word: the same message on the same
// line as written, which copying carries over and chance seldom does.
std::string auditsHtml(const SimilarRun& run, const PairMatch& pair) {
    const SubmissionEvidence& a = (*run.cohort)[pair.a];
    const SubmissionEvidence& b = (*run.cohort)[pair.b];
    std::string html = "<p class=\"audits\">Audit in this run: A <span class=\"audit-a\">" + statusHtml(a.audit) +
                       "</span> (<a class=\"findings\" href=\"" + fileViewLink(pair.a) +
                       "#findings\">its findings</a>); B <span class=\"audit-b\">" + statusHtml(b.audit) +
                       "</span> (<a class=\"findings\" href=\"" + fileViewLink(pair.b) +
                       "#findings\">its findings</a>).</p>\n";
    std::string shared;
    for (const ReportedViolation& mine : a.audit.violations)
        for (const ReportedViolation& theirs : b.audit.violations)
            if (mine.message == theirs.message && mine.lineText == theirs.lineText && !mine.lineText.empty())
                shared += "<li>" + violationHtml(mine, a.utf8, fileViewLink(pair.a) + "#L" +
                                                                std::to_string(mine.sourceLine)) +
                          " (A), line " + std::to_string(theirs.sourceLine) + " of B</li>\n";
    if (!shared.empty())
        html += "<div class=\"shared-violations\"><p><strong>The same violation on the same line, byte for "
                "byte, in both</strong>:</p><ul>\n" + shared + "</ul></div>\n";
    return html;
}

// order: the pairs' indexes in the index's order; at: this pair's position in it.
// indexes: of every reported pair (pairIndexes).
std::string pairPage(const SimilarRun& run, const std::vector<size_t>& order, size_t at,
                     const PairIndexes& indexes) {
    const PairMatch& pair = run.similarity->pairs[order[at]];
    const size_t rank = order[at] + 1;
    const SubmissionEvidence& a = (*run.cohort)[pair.a];
    const SubmissionEvidence& b = (*run.cohort)[pair.b];
    std::string html = head(pairTitle(run, pair, rank), "../similar.css");
    WrittenLines writtenA, writtenB;
    writtenA.read(a);
    writtenB.read(b);
    html += steps(run, order, at) + "<h1>Pair " + std::to_string(rank) +
            ": score " + scoreText(pair.score) + "</h1>\n<p>A: <code class=\"path-a\">" +
            pathAsHtml(a.path) + "</code> <a class=\"whole-file\" href=\"" + fileViewLink(pair.a) +
            "\">the whole file</a><br>B: <code class=\"path-b\">" + pathAsHtml(b.path) +
            "</code> <a class=\"whole-file\" href=\"" + fileViewLink(pair.b) + "\">the whole file</a></p>\n";
    for (const WrittenLines* written : {&writtenA, &writtenB})
        if (!written->asWritten())
            html += std::string("<p class=\"notice\">") + (written == &writtenA ? "A" : "B") +
                    " could not be read again as it was compared (changed, gone or too large): its code "
                    "is shown as compared, without its indentation.</p>\n";
    html += auditsHtml(run, pair);
    if (pair.byteIdentical)
        html += "<p class=\"identical\"><strong>Byte-identical</strong>: A and B are the same file, byte for "
                "byte.</p>\n";
    else if (pair.identical)
        html += "<p class=\"identical\"><strong>Identical answers</strong>: A and B wrote the same code in "
                "every place, token for token (spacing and comments aside).</p>\n";
    const uint32_t group = pairGroup(run, pair);
    if (const PairDecision* decision = decisionOn(run.decided, pair))
        html += "<p class=\"decision\">Decided <strong>" + staffText(decisionText(*decision, pair.score)) +
                "</strong></p>\n";
    if (group > 0)
        html += "<p>Both are in <a class=\"group-page\" href=\"" + groupLink(group) + "\">group " +
                std::to_string(group) + "</a>.</p>\n";
    html += kCaution;
    if (a.codeCut || b.codeCut)
        html += "<p>Only the first 256 KiB of code of " + std::string(a.codeCut ? "A" : "B") +
                " were compared.</p>\n";
    // Every marked place either side wrote in, in template order, then
    // the fixed text and the names.
    std::vector<int32_t> places;
    for (const KeptCode::Line& line : a.code.lines) places.push_back(line.place);
    for (const KeptCode::Line& line : b.code.lines) places.push_back(line.place);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    auto matchOf = [&](int32_t place) -> const PlaceMatch* {
        for (const PlaceMatch& match : pair.places)
            if (match.place == place) return &match;
        return nullptr;
    };
    html += kMarksLegend;
    int numbered = 0;
    auto section = [&](int32_t place) {
        html += placeSection(run, pair, place, matchOf(place), indexes, &numbered, writtenA, writtenB);
    };
    for (int32_t place : places) section(place);
    if (!a.changed.empty() || !b.changed.empty() || matchOf(kFixedTextPlace) != nullptr) section(kFixedTextPlace);
    for (int32_t place : {kAnswerPairsPlace, kNamesPlace})
        if (matchOf(place) != nullptr) section(place);
    html += printFooter(run) + std::string("<script src=\"../") + kPageScriptName + "\"></script>\n<script src=\"../" +
            kMarksScriptName + "\"></script>\n</body>\n</html>\n";
    return html;
}

// A whole submission as written, numbered as in the file, the lines of
// its marked places outlined; its pairs linked.
std::string fileViewPage(const SimilarRun& run, uint32_t submission, const std::vector<size_t>& pairsOf) {
    const SubmissionEvidence& evidence = (*run.cohort)[submission];
    std::vector<int> inPlaces;
    for (const KeptCode::Line& line : evidence.code.lines) inPlaces.push_back(line.sourceLine);
    std::sort(inPlaces.begin(), inPlaces.end());
    WrittenLines written;
    written.read(evidence);
    std::string html = head(pathAsPlainText(evidence.path) + ": the whole file – answer-audit similar",
                            "../similar.css");
    html += "<nav class=\"steps\"><a class=\"to-index\" href=\"../index.html\">All pairs</a>\n";
    for (size_t index : pairsOf)
        html += "<a href=\"" + pageLink(index) + "\">pair " + std::to_string(index + 1) + "</a>\n";
    html += "</nav>\n<h1><code>" + pathAsHtml(evidence.path) + "</code>: the whole file</h1>\n";
    html += "<section id=\"findings\"><h2>Its audit in this run</h2>\n<p>" + statusHtml(evidence.audit) + ": " +
            escapeHtml(statusMeaning(evidence.audit.status)) + "</p>\n";
    std::vector<int> violationLines;
    if (!evidence.audit.violations.empty()) {
        html += "<ul class=\"violations\">\n";
        for (const ReportedViolation& violation : evidence.audit.violations) {
            html += "<li>" + violationHtml(violation, evidence.utf8, "#L" + std::to_string(violation.sourceLine)) +
                    "</li>\n";
            violationLines.push_back(violation.sourceLine);
        }
        if (evidence.audit.violationCount > evidence.audit.violations.size())
            html += "<li>… and " + countText(evidence.audit.violationCount - evidence.audit.violations.size()) +
                    " more</li>\n";
        html += "</ul>\n";
    }
    html += "</section>\n";
    std::sort(violationLines.begin(), violationLines.end());
    std::vector<std::pair<int, std::string_view>> lines;
    if (written.asWritten()) {
        html += "<p class=\"legend\">Numbered as in the file, tabs shown as <span class=\"tab\">    </span>; "
                "<span class=\"in-place\">the lines of the marked places</span> outlined.</p>\n";
        for (size_t i = 0; i < written.lines().size(); ++i) lines.push_back({int(i) + 1, written.lines()[i]});
    } else {
        html += "<p class=\"notice\">The file could not be read again as it was compared (changed, gone or "
                "too large): only its code in the marked places is shown, as compared.</p>\n";
        for (const KeptCode::Line& line : evidence.code.lines)
            if (lines.empty() || lines.back().first != line.sourceLine)
                lines.push_back({line.sourceLine, evidence.code.textOf(line)});
    }
    html += "<table class=\"whole\">\n";
    for (const auto& line : lines)
        html += "<tr id=\"L" + std::to_string(line.first) + "\" class=\"" +
                (std::binary_search(inPlaces.begin(), inPlaces.end(), line.first) ? "in-place" : "") +
                (std::binary_search(violationLines.begin(), violationLines.end(), line.first) ? " violation-line" : "") +
                "\"" +
                ">" + numberCell(line.first) + "<td class=\"text\">" + codeLineAsHtml(line.second, evidence.utf8) +
                "</td></tr>\n";
    return html + "</table>\n" + printFooter(run) + "</body>\n</html>\n";
}

// Colours for answers told apart on a group's page: the same answer in a
// place, the same colour.
const char* const kAnswerColours[] = {"#f6a46b", "#8ecae6", "#b5e48c", "#cdb4db", "#ffd166",
                                      "#90be6d", "#f28482", "#a0c4ff", "#e9c46a", "#bde0fe"};

// A group's page: a grid of its members by places, each cell the member's
// whole answer there (names aside), the same answer in the same colour and
// how many of the cohort wrote it; every pair of the group linked; the
// near-members (in a reported pair with a member, not in the group).
std::string groupPage(const SimilarRun& run, size_t number, const std::vector<size_t>& order) {
    const Group& group = run.similarity->groups[number - 1];
    const std::vector<SubmissionEvidence>& cohort = *run.cohort;
    std::string title = "group " + std::to_string(number) + ": " +
                        counted(group.members.size(), "submission", "submissions") + ": ";
    for (size_t i = 0; i < group.members.size(); ++i)
        title += (i > 0 ? ", " : "") + pathAsPlainText(cohort[group.members[i]].path);
    std::string html = head(title, "../similar.css");
    html += "<nav class=\"steps\"><a class=\"to-index\" href=\"../index.html\">All pairs</a></nav>\n<h1>Group " +
            std::to_string(number) + ": " + counted(group.members.size(), "submission", "submissions") +
            ", pairs scoring " + scoreText(group.lowest) + " to " + scoreText(group.highest) + "</h1>\n" + kCaution;
    // The places any member wrote in.
    int places = 0;
    for (uint32_t member : group.members) places = std::max(places, cohort[member].places);
    html += "<h2>Answers, place by place</h2>\n<p class=\"legend\">Each cell is a member's whole answer in a "
            "place, names and order aside: the same answer, the same colour, with how many of the cohort wrote "
            "it. A grey cell is an answer many wrote; an empty one, an answer of the member's own.</p>\n"
            "<table class=\"grid\"><thead><tr><th>Member</th>";
    for (int place = 0; place < places; ++place)
        html += "<th>" + escapeHtml(placeName(run, place)) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    for (uint32_t member : group.members) {
        const SubmissionEvidence& evidence = cohort[member];
        html += "<tr><th><a href=\"" + fileViewLink(member) + "\"><code>" + pathAsHtml(evidence.path) +
                "</code></a></th>";
        for (int place = 0; place < places; ++place) {
            const Fingerprint* whole = nullptr;
            for (const Fingerprint& print : evidence.prints)
                if (print.place == place && print.kind() == EvidenceKind::kWholeAnswer) whole = &print;
            if (whole == nullptr) {
                html += "<td class=\"answer none\">—</td>";
                continue;
            }
            // The answer's colour: by the first member that wrote it.
            size_t first = 0;
            for (; first < group.members.size(); ++first) {
                bool wrote = false;
                for (const Fingerprint& print : cohort[group.members[first]].prints)
                    wrote |= print.key == whole->key;
                if (wrote) break;
            }
            // An answer all wrote is as popular as any.
            const Rarity rarity =
                std::max(Rarity::kPopular, rarityOf(rarityEvidence(whole->sharedBy, cohort.size())));
            const std::string answer = std::to_string(place) + "-" + std::to_string(first);
            std::string style;
            if (whole->sharedBy >= 2 && rarity >= Rarity::kUncommon)
                style = std::string(" style=\"background:") +
                        kAnswerColours[first % (sizeof kAnswerColours / sizeof kAnswerColours[0])] + "\"";
            html += "<td class=\"answer " + std::string(whole->sharedBy < 2 ? "own" : rarityName(rarity)) +
                    "\" data-answer=\"" + answer + "\"" + style + "><a href=\"" + fileViewLink(member) + "#L" +
                    std::to_string(whole->firstLine) + "\">" +
                    (whole->sharedBy < 2 ? std::string("its own")
                                         : "answer " + std::string(1, char('A' + first % 26)) + ", " +
                                               std::to_string(whole->sharedBy) + " of " + countText(cohort.size())) +
                    "</a></td>";
        }
        html += "</tr>\n";
    }
    html += "</tbody></table>\n<h2>Its pairs</h2>\n<ul class=\"group-pairs\">\n";
    std::vector<uint32_t> near;
    auto member = [&](uint32_t s) { return std::binary_search(group.members.begin(), group.members.end(), s); };
    for (size_t index : order) {
        const PairMatch& pair = run.similarity->pairs[index];
        const bool a = member(pair.a), b = member(pair.b);
        if (a && b)
            html += "<li><a href=\"" + pageLink(index) + "\">pair " + std::to_string(index + 1) + ", " +
                    scoreText(pair.score) + ": <code>" + pathAsHtml(cohort[pair.a].path) + "</code> ~ <code>" +
                    pathAsHtml(cohort[pair.b].path) + "</code></a></li>\n";
        else if (a != b)
            near.push_back(a ? pair.b : pair.a);
    }
    html += "</ul>\n<h2>Near members</h2>\n";
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    if (near.empty()) html += "<p>None: no submission outside the group is in a pair reported with a member.</p>\n";
    else html += "<p>In a pair reported with a member, but not in the group:</p>\n<ul class=\"near\">\n";
    for (uint32_t other : near)
        html += "<li><a href=\"" + fileViewLink(other) + "\"><code>" + pathAsHtml(cohort[other].path) +
                "</code></a></li>\n";
    if (!near.empty()) html += "</ul>\n";
    return html + printFooter(run) + "</body>\n</html>\n";
}

// A table of the reported pairs: those decided "not copied" where apart,
// else the others; with a column of decisions where the run has them.
// Each row carries what the filters of pairs.js read.
std::string pairsTable(const SimilarRun& run, bool apart, const char* id) {
    const Similarity& similarity = *run.similarity;
    const bool decisions = run.decided != nullptr;
    std::string html = std::string("<table id=\"") + id +
                       "\">\n<thead><tr><th data-sort=\"number\">Rank</th><th data-sort=\"number\">Score</th>"
                       "<th data-sort=\"number\">Group</th><th data-sort=\"number\" title=\"places that share "
                       "uncommon or rare code\">Places</th><th data-sort=\"text\">A</th><th data-sort=\"text\">B"
                       "</th><th data-sort=\"text\">Strongest place</th>" +
                       (decisions ? "<th data-sort=\"text\">Decision</th>" : "") + "</tr></thead>\n<tbody>\n";
    size_t rows = 0;
    for (size_t index : pairsInReportOrder(run)) {
        const PairMatch& pair = similarity.pairs[index];
        if (decidedNotCopied(run, pair) != apart) continue;
        ++rows;
        const size_t rank = index + 1;
        const uint32_t group = pairGroup(run, pair);
        std::string link = "<a href=\"pages/" + pageLink(index) + "\">";
        const std::string same = samenessWords(pair.identical, pair.byteIdentical);
        const PairDecision* decision = decisionOn(run.decided, pair);
        html += "<tr class=\"pair\" data-score=\"" + scoreText(pair.score) + "\" data-group=\"" +
                (group > 0 ? std::to_string(group) : std::string()) + "\" data-decision=\"" +
                (decision != nullptr ? decisionWord(decision->decision) : "") + "\"><td>" + link +
                std::to_string(rank) + "</a></td><td>" + scoreText(pair.score) +
                (same.empty() ? std::string() : " <span class=\"identical\">" + same + "</span>") +
                "</td><td>" + (group > 0 ? std::to_string(group) : std::string("")) + "</td><td>" +
                std::to_string(placesShared(pair)) + "</td><td>" + link + "<span class=\"path\">" +
                pathAsHtml((*run.cohort)[pair.a].path) + "</span></a></td><td>" + link +
                "<span class=\"path\">" + pathAsHtml((*run.cohort)[pair.b].path) + "</span></a></td><td>" +
                (pair.places.empty() ? std::string() : escapeHtml(placeName(run, pair.places.front().place))) +
                "</td>" +
                (decisions ? "<td>" + (decision != nullptr ? staffText(decisionText(*decision, pair.score))
                                                          : std::string()) +
                                 "</td>"
                           : std::string()) +
                "</tr>\n";
    }
    if (rows == 0 && !apart)
        html += "<tr><td colspan=\"" + std::string(decisions ? "8" : "7") + "\">No pair scores " +
                scoreText(run.options.minScore) + " or more" + (similarity.pairs.empty() ? "" : " but those decided not copied") + ".</td></tr>\n";
    if (rows == 0 && apart)
        html += "<tr><td colspan=\"8\">No pair reported was decided not copied.</td></tr>\n";
    return html + "</tbody>\n</table>\n";
}

// The scores of the pairs that met in the index as bars, the reported
// ones' part of each in their own colour, and the score that about one
// honest pair of the cohort reaches by chance (0.5) marked.
std::string histogram(const SimilarRun& run) {
    const Similarity& similarity = *run.similarity;
    std::array<size_t, kScoreBins> reported{};
    for (const PairMatch& pair : similarity.pairs) ++reported[scoreBin(pair.score)];
    size_t most = 1;
    for (size_t count : similarity.scoreCounts) most = std::max(most, count);
    // Heights by the logarithm: a few copies beside thousands of honest pairs.
    const double top = std::log1p(static_cast<double>(most));
    auto height = [&](size_t count) { return count == 0 ? 0.0 : 2 + 118 * std::log1p(double(count)) / top; };
    const int left = 40, width = 22, base = 140;
    std::string svg = "<figure class=\"histogram\"><svg role=\"img\" viewBox=\"0 0 " +
                      std::to_string(left + width * kScoreBins + 10) + " 175\" aria-labelledby=\"histogram-caption\">\n";
    char text[200];
    for (size_t bin = 0; bin < kScoreBins; ++bin) {
        const size_t count = std::max(similarity.scoreCounts[bin], reported[bin]);
        const double all = height(count), shown = height(reported[bin]);
        snprintf(text, sizeof text,
                 "<g class=\"bin\" data-from=\"%.2f\" data-pairs=\"%zu\"><title>%.2f to %.2f: %zu</title>"
                 "<rect class=\"bar\" x=\"%d\" y=\"%.1f\" width=\"%d\" height=\"%.1f\"/>",
                 double(bin) / kScoreBins, count, double(bin) / kScoreBins, double(bin + 1) / kScoreBins, count,
                 left + int(bin) * width + 1, base - all, width - 2, all);
        svg += text;
        if (shown > 0) {
            snprintf(text, sizeof text, "<rect class=\"reported\" x=\"%d\" y=\"%.1f\" width=\"%d\" height=\"%.1f\"/>",
                     left + int(bin) * width + 1, base - shown, width - 2, shown);
            svg += text;
        }
        svg += "</g>\n";
    }
    for (int tick = 0; tick <= 10; tick += 2) {
        snprintf(text, sizeof text, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">%.1f</text>\n",
                 left + tick * width * int(kScoreBins) / 10, base + 14, tick / 10.0);
        svg += text;
    }
    const int chance = left + width * int(kScoreBins) / 2;
    snprintf(text, sizeof text,
             "<line class=\"chance\" x1=\"%d\" y1=\"8\" x2=\"%d\" y2=\"%d\"/><text x=\"%d\" y=\"%d\" "
             "text-anchor=\"middle\">chance: about one honest pair</text>\n",
             chance, chance, base, chance, 8);
    svg += text;
    svg += "<text x=\"2\" y=\"" + std::to_string(base + 30) + "\">score →</text>\n</svg>\n";
    return svg + "<figcaption id=\"histogram-caption\">The " + counted(similarity.pairsScored, "pair", "pairs") +
           " that met in the index, by score (heights by the logarithm of their number; <span "
           "style=\"color:#c0504d\">red</span>: reported). At 0.50, the dashed line, about one honest pair of " +
           counted(run.cohort->size(), "submission", "submissions") +
           " would score as much by chance; the pairs who share nothing rare never meet and are not "
           "counted.</figcaption></figure>\n";
}

// The filters of the pairs' table, hidden until its script shows them.
std::string pairFilters(const SimilarRun& run) {
    std::string html = "<form class=\"filters\" id=\"pair-filters\" hidden><label>Score at least <input "
                       "id=\"score-filter\" type=\"number\" min=\"0\" max=\"1\" step=\"0.05\"></label>"
                       "<label>Group <select id=\"group-filter\"><option value=\"\">all</option><option "
                       "value=\"any\">in a group</option><option value=\"none\">in none</option>";
    for (size_t g = 1; g <= run.similarity->groups.size(); ++g)
        html += "<option value=\"" + std::to_string(g) + "\">group " + std::to_string(g) + "</option>";
    html += "</select></label><label>Folder or path contains <input id=\"folder-filter\" type=\"search\">"
            "</label><label>Decision <select id=\"decision-filter\"><option value=\"\">all</option>"
            "<option value=\"none\">none yet</option>";
    for (Decision decision : {Decision::kCopied, Decision::kNotCopied, Decision::kUndecided})
        html += std::string("<option value=\"") + decisionWord(decision) + "\">" + decisionWord(decision) +
                "</option>";
    return html + "</select></label><output id=\"pairs-shown\"></output></form>\n";
}

std::string indexPage(const SimilarRun& run) {
    const Similarity& similarity = *run.similarity;
    std::string html = head("answer-audit similar", "similar.css");
    html += "<h1>Submissions that share rare code, against <code>" + pathAsHtml(run.templatePath) +
            "</code></h1>\n<p>Written " + escapeHtml(run.date) + " by answer-audit " +
            escapeHtml(run.version) + ". " + escapeHtml(similarSummary(run)) + ".</p>\n" + kCaution;
    const std::string notice = smallCohortNotice(run.cohort->size());
    if (!notice.empty())
        html += "<p class=\"notice\" id=\"small-cohort\">Notice: " + escapeHtml(notice) + ".</p>\n";
    html += "<h2>Scores</h2>\n" + histogram(run);
    html += "<h2>Pairs</h2>\n" + pairFilters(run) + pairsTable(run, false, "pairs");
    html += "<h2>Groups</h2>\n";
    if (similarity.groups.empty()) html += "<p>No three or more submissions share one answer.</p>\n";
    for (size_t g = 0; g < similarity.groups.size(); ++g) {
        const Group& group = similarity.groups[g];
        html += "<section class=\"group\" id=\"group-" + std::to_string(g + 1) + "\"><h3><a class=\"group-page\" "
                "href=\"pages/" + groupLink(g + 1) + "\">Group " +
                std::to_string(g + 1) + "</a>: " + std::to_string(group.members.size()) + " submissions, " +
                (group.identical || group.byteIdentical
                     ? "<span class=\"identical\">" + samenessWords(group.identical, group.byteIdentical) +
                           "</span>, "
                     : std::string()) +
                "pairs scoring " + scoreText(group.lowest) + " to " +
                scoreText(group.highest) + "</h3>\n<ul>\n";
        for (uint32_t member : group.members)
            html += "<li><code>" + pathAsHtml((*run.cohort)[member].path) + "</code></li>\n";
        html += "</ul></section>\n";
    }
    if (run.decided != nullptr) {
        html += "<h2>Decided not copied</h2>\n<p>These pairs join no group.</p>\n" +
                pairsTable(run, true, "not-copied");
        html += "<h2>Decisions on pairs not found in this run</h2>\n";
        const std::vector<const PairDecision*> notFound = decisionsNotFound(*run.decided, *run.similarity);
        if (notFound.empty()) html += "<p>None: every decision is on a pair above.</p>\n";
        else html += "<ul id=\"not-found\">\n";
        for (const PairDecision* decision : notFound)
            html += "<li><code>" + staffText(decision->a) + "</code> and <code>" + staffText(decision->b) +
                    "</code>: decided " + staffText(decisionText(*decision, -1)) + " (line " +
                    std::to_string(decision->line) + " of the decisions)</li>\n";
        if (!notFound.empty()) html += "</ul>\n";
    }
    html += printFooter(run) + "<script>\n" + std::string(pairsScript()) + "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace

bool writeSimilarHtml(const SimilarRun& run, ReportFolder* folder, std::string* error) {
    std::string failure;
    auto write = [&](const std::string& name, const std::string& content) {
        folder->wrote(name);
        writeReportFile(fs::path(folder->workPath()) / name,
                        (fs::path(folder->destination()) / name).string(), content, &failure);
    };
    write("similar.css", kStyle);
    write(kPageScriptName, std::string(pageScript()));
    write(kMarksScriptName, std::string(marksScript()));
    // The folder's pages/ holds a page per pair, named by its rank.
    const std::vector<size_t> order = pairsInReportOrder(run);
    const PairIndexes indexes = pairIndexes(*run.similarity);
    for (size_t at = 0; at < order.size(); ++at)
        write("pages/" + pageLink(order[at]), pairPage(run, order, at, indexes));
    // A page for each submission of a reported pair, with its pairs.
    std::map<uint32_t, std::vector<size_t>> pairsOf;
    for (size_t index : order)
        for (uint32_t side : {run.similarity->pairs[index].a, run.similarity->pairs[index].b})
            pairsOf[side].push_back(index);
    for (size_t g = 1; g <= run.similarity->groups.size(); ++g) {
        write("pages/" + groupLink(g), groupPage(run, g, order));
        // A member of a crowd past --top may be in no pair shown: its page too.
        for (uint32_t member : run.similarity->groups[g - 1].members) pairsOf[member];
    }
    for (const auto& entry : pairsOf)
        write("pages/" + fileViewLink(entry.first), fileViewPage(run, entry.first, entry.second));
    write("index.html", indexPage(run));
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    return true;
}
