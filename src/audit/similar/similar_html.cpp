#include "audit/similar/similar_html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "audit/output/html_text.h"
#include "audit/output/report_folder.h"
#include "audit/output/report_folder_file.h"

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
.answers td.text { white-space: pre-wrap; overflow-wrap: anywhere; }
.answers td.number { text-align: right; color: #666; }
.answers td.shared { background: #ffe08a; }
.fragments li { margin: 0.3em 0; }
.identical { background: #fde2e2; color: #800; font-weight: bold; padding: 0 0.3em; }
.caution { background: #eef4ff; border-left: 4px solid #36c; padding: 0.5em 1em; }
.bad { color: #b00; background: #fee; border: 1px dotted #b00; }
.control { color: #06c; }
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

// " (earlier year: past/2023)" after an earlier year's submission's path;
// "" for a current one.
std::string pastHtml(const SimilarRun& run, uint32_t submission) {
    const std::string* folder = pastFolderOf(run, submission);
    if (folder == nullptr) return "";
    return " <span class=\"past\">(earlier year: " + pathAsHtml(*folder) + ")</span>";
}

std::string pageName(size_t rank) {
    char name[32];
    snprintf(name, sizeof name, "pages/%05zu.html", rank);
    return name;
}

std::string head(const std::string& title, const std::string& styleLink) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" + title +
           "</title>\n<link rel=\"stylesheet\" href=\"" + styleLink + "\">\n</head>\n<body>\n";
}

// For each line of one side of a place: why it is shared, where it is.
using SharedLines = std::map<int, std::string>;

void markLines(SharedLines* lines, int first, int last, const std::string& why) {
    for (int line = first; line <= last && line - first < 100000; ++line) {
        std::string& text = (*lines)[line];
        if (text.empty()) text = why;
    }
}

std::string numberCell(int line) {
    return "<td class=\"number\">" + (line > 0 ? std::to_string(line) : std::string("+")) + "</td>";
}

// A side of a row: number and text, marked where the line is shared.
std::string sideCells(const std::pair<int, std::string>* line, const SharedLines& shared, bool utf8) {
    if (line == nullptr) return "<td class=\"number\"></td><td class=\"text\"></td>";
    auto found = shared.find(line->first);
    std::string cells = numberCell(line->first);
    if (found != shared.end())
        cells += "<td class=\"text shared\" title=\"" + escapeHtml(found->second) + "\">";
    else
        cells += "<td class=\"text\">";
    return cells + lineAsHtml(line->second, utf8) + "</td>";
}

// One place: both sides' lines in it, side by side, and its fragments.
std::string placeSection(const SimilarRun& run, const PairMatch& pair, int32_t place,
                         const PlaceMatch* match) {
    const SubmissionEvidence& a = (*run.cohort)[pair.a];
    const SubmissionEvidence& b = (*run.cohort)[pair.b];
    std::string html = "<section class=\"place\" data-place=\"" + std::to_string(place) + "\">\n<h2>" +
                       escapeHtml(placeName(run, place));
    if (match != nullptr) {
        html += " — evidence " + scoreText(match->evidence);
        if (match->evidence >= 1 && match->evidence < 40)
            html += " (an honest pair shares this about once in " +
                    std::to_string(static_cast<long long>(std::llround(std::exp(match->evidence)))) + ")";
    }
    html += "</h2>\n";
    SharedLines sharedA, sharedB;
    std::vector<Fragment> fragments;
    if (match != nullptr) fragments = fragmentsOf(*match);
    if (!fragments.empty()) {
        html += "<ul class=\"fragments\">\n";
        for (const Fragment& fragment : fragments) {
            std::string why = whyItCounts(fragment, run.cohort->size());
            markLines(&sharedA, fragment.aFirst, fragment.aLast, why);
            markLines(&sharedB, fragment.bFirst, fragment.bLast, why);
            html += "<li>lines " + std::to_string(fragment.aFirst) + "–" + std::to_string(fragment.aLast) +
                    " of A and " + std::to_string(fragment.bFirst) + "–" + std::to_string(fragment.bLast) +
                    " of B: " + escapeHtml(why) + "</li>\n";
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
    size_t rows = std::max(linesA.size(), linesB.size());
    for (size_t i = 0; i < rows; ++i)
        html += "<tr>" + sideCells(i < linesA.size() ? &linesA[i] : nullptr, sharedA, a.utf8) +
                sideCells(i < linesB.size() ? &linesB[i] : nullptr, sharedB, b.utf8) + "</tr>\n";
    if (rows == 0) html += "<tr><td colspan=\"4\">(nothing written on either side)</td></tr>\n";
    html += "</tbody></table>\n</section>\n";
    return html;
}

std::string pairPage(const SimilarRun& run, const PairMatch& pair, size_t rank) {
    const SubmissionEvidence& a = (*run.cohort)[pair.a];
    const SubmissionEvidence& b = (*run.cohort)[pair.b];
    std::string html = head("pair " + std::to_string(rank) + ": " + scoreText(pair.score), "../similar.css");
    html += "<p><a href=\"../index.html\">All pairs</a></p>\n<h1>Pair " + std::to_string(rank) +
            ": score " + scoreText(pair.score) + "</h1>\n<p>A: <code class=\"path-a\">" +
            pathAsHtml(a.path) + "</code>" + pastHtml(run, pair.a) + "<br>B: <code class=\"path-b\">" +
            pathAsHtml(b.path) + "</code>" + pastHtml(run, pair.b) + "</p>\n";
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
        html += "<p>Both are in <a href=\"../index.html#group-" + std::to_string(group) + "\">group " +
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
    for (int32_t place : places) html += placeSection(run, pair, place, matchOf(place));
    if (!a.changed.empty() || !b.changed.empty() || matchOf(kFixedTextPlace) != nullptr)
        html += placeSection(run, pair, kFixedTextPlace, matchOf(kFixedTextPlace));
    for (int32_t place : {kAnswerPairsPlace, kNamesPlace})
        if (matchOf(place) != nullptr) html += placeSection(run, pair, place, matchOf(place));
    html += "</body>\n</html>\n";
    return html;
}

// A table of the reported pairs: those decided "not copied" where apart,
// else the others; with a column of decisions where the run has them.
std::string pairsTable(const SimilarRun& run, bool apart, const char* id) {
    const Similarity& similarity = *run.similarity;
    const bool decisions = run.decided != nullptr;
    std::string html = std::string("<table id=\"") + id +
                       "\">\n<thead><tr><th>Rank</th><th>Score</th><th>Group</th>"
                       "<th>Places</th><th>A</th><th>B</th><th>Strongest place</th>" +
                       (decisions ? "<th>Decision</th>" : "") + "</tr></thead>\n<tbody>\n";
    size_t rows = 0;
    for (size_t index : pairsInReportOrder(run)) {
        const PairMatch& pair = similarity.pairs[index];
        if (decidedNotCopied(run, pair) != apart) continue;
        ++rows;
        const size_t rank = index + 1;
        const uint32_t group = pairGroup(run, pair);
        size_t places = 0;
        for (const PlaceMatch& place : pair.places) places += place.strength > 0.05;
        std::string link = "<a href=\"" + pageName(rank) + "\">";
        const std::string same = samenessWords(pair.identical, pair.byteIdentical);
        const PairDecision* decision = decisionOn(run.decided, pair);
        html += "<tr><td>" + link + std::to_string(rank) + "</a></td><td>" + scoreText(pair.score) +
                (same.empty() ? std::string() : " <span class=\"identical\">" + same + "</span>") +
                "</td><td>" + (group > 0 ? std::to_string(group) : std::string("")) + "</td><td>" +
                std::to_string(places) + "</td><td>" + link + pathAsHtml((*run.cohort)[pair.a].path) + "</a>" +
                pastHtml(run, pair.a) + "</td><td>" + link + pathAsHtml((*run.cohort)[pair.b].path) + "</a>" +
                pastHtml(run, pair.b) + "</td><td>" +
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

std::string indexPage(const SimilarRun& run) {
    const Similarity& similarity = *run.similarity;
    std::string html = head("answer-audit similar", "similar.css");
    html += "<h1>Submissions that share rare code, against <code>" + pathAsHtml(run.templatePath) +
            "</code></h1>\n<p>Written " + escapeHtml(run.date) + " by answer-audit " +
            escapeHtml(run.version) + ". " + escapeHtml(similarSummary(run)) + ".</p>\n" + kCaution;
    html += "<h2>Pairs</h2>\n" + pairsTable(run, false, "pairs");
    html += "<h2>Groups</h2>\n";
    if (similarity.groups.empty()) html += "<p>No three or more submissions share one answer.</p>\n";
    for (size_t g = 0; g < similarity.groups.size(); ++g) {
        const Group& group = similarity.groups[g];
        html += "<section class=\"group\" id=\"group-" + std::to_string(g + 1) + "\"><h3>Group " +
                std::to_string(g + 1) + ": " + std::to_string(group.members.size()) + " submissions, " +
                (group.identical || group.byteIdentical
                     ? "<span class=\"identical\">" + samenessWords(group.identical, group.byteIdentical) +
                           "</span>, "
                     : std::string()) +
                "pairs scoring " + scoreText(group.lowest) + " to " +
                scoreText(group.highest) + "</h3>\n<ul>\n";
        for (uint32_t member : group.members) {
            const double score = joinedScore(group, member);
            const std::string joined = score >= 0 ? " <span class=\"joined\">(joined: " + scoreText(score) +
                                                        " against the group as one author)</span>"
                                                  : "";
            html += "<li><code>" + pathAsHtml((*run.cohort)[member].path) + "</code>" + pastHtml(run, member) +
                    joined + "</li>\n";
        }
        html += "</ul>";
        if (!group.near.empty()) {
            html += "\n<p>Near the group (under the cut against it as one author, above chance):</p>\n"
                    "<ul class=\"near\">\n";
            for (const GroupCandidate& near : group.near)
                html += "<li><code>" + pathAsHtml((*run.cohort)[near.submission].path) + "</code>" +
                        pastHtml(run, near.submission) + " " + scoreText(near.score) + "</li>\n";
            html += "</ul>\n";
        }
        html += "</section>\n";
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
    html += "</body>\n</html>\n";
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
    // The folder's pages/ holds a page per pair.
    size_t rank = 0;
    for (const PairMatch& pair : run.similarity->pairs) {
        ++rank;
        write(pageName(rank), pairPage(run, pair, rank));
    }
    write("index.html", indexPage(run));
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    return true;
}
