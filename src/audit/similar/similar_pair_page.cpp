#include "audit/similar/similar_pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "audit/output/counted_words.h"
#include "audit/output/html_assets.h"
#include "audit/output/html_text.h"
#include "audit/similar/aligned_rows.h"
#include "audit/similar/written_lines.h"

namespace similar_pages {

namespace {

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

}  // namespace

PairIndexes pairIndexes(const Similarity& similarity) {
    PairIndexes indexes;
    for (size_t i = 0; i < similarity.pairs.size(); ++i)
        indexes[{similarity.pairs[i].a, similarity.pairs[i].b}] = i;
    return indexes;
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
            pathAsHtml(a.path) + "</code>" + pastHtml(run, pair.a) + " <a class=\"whole-file\" href=\"" +
            fileViewLink(pair.a) + "\">the whole file</a><br>B: <code class=\"path-b\">" + pathAsHtml(b.path) +
            "</code>" + pastHtml(run, pair.b) + " <a class=\"whole-file\" href=\"" + fileViewLink(pair.b) +
            "\">the whole file</a></p>\n";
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


}  // namespace similar_pages
