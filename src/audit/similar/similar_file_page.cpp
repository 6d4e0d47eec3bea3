/*
 * Builds the HTML page that shows one submission's whole file, with a row per line and an anchor
 * "L<n>" on each row. Pair and group pages link to these anchors. The lines come from the file
 * read again through WrittenLines. If that read fails, the page falls back to the code the cohort
 * kept. Two sorted lists of source lines (the lines of marked places, and the lines of violations)
 * decide each row's outline and number colour by binary search.
 */
#include "audit/similar/similar_pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "audit/output/counted_words.h"
#include "audit/output/html_assets.h"
#include "audit/output/html_text.h"
#include "audit/similar/written_lines.h"

namespace similar_pages {

// A whole submission as written, numbered as in the file, the lines of
// its marked places outlined; its pairs linked.
std::string fileViewPage(const SimilarRun& run, uint32_t submission, const std::vector<size_t>& pairsOf) {
    const SubmissionEvidence& evidence = (*run.cohort)[submission];
    std::vector<int> inPlaces;
    // Kept code may hold several entries for one source line. Duplicates here do no harm, because
    // the list is only searched.
    for (const KeptCode::Line& line : evidence.code.lines) inPlaces.push_back(line.sourceLine);
    // The binary_search at each row needs this list in ascending order.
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
        // Only the first kMostViolationsKept violations are kept, so the rest are counted instead.
        // For example, 25 found and 20 kept gives "… and 5 more".
        if (evidence.audit.violationCount > evidence.audit.violations.size())
            html += "<li>… and " + countText(evidence.audit.violationCount - evidence.audit.violations.size()) +
                    " more</li>\n";
        html += "</ul>\n";
    }
    html += "</section>\n";
    // Sorted for the binary_search at each row; the violations may come in any line order.
    std::sort(violationLines.begin(), violationLines.end());
    std::vector<std::pair<int, std::string_view>> lines;
    if (written.asWritten()) {
        html += "<p class=\"legend\">Numbered as in the file, tabs shown as <span class=\"tab\">    </span>; "
                "<span class=\"in-place\">the lines of the marked places</span> outlined.</p>\n";
        // Line i of the read file is numbered i + 1, matching the file's own numbering and the
        // "#L" links.
        for (size_t i = 0; i < written.lines().size(); ++i) lines.push_back({int(i) + 1, written.lines()[i]});
    } else {
        html += "<p class=\"notice\">The file could not be read again as it was compared (changed, gone or "
                "too large): only its code in the marked places is shown, as compared.</p>\n";
        // Kept lines are in file order, so entries sharing a source line sit next to each other.
        // Only the first entry of each run is shown, which keeps every row's id unique.
        for (const KeptCode::Line& line : evidence.code.lines)
            if (lines.empty() || lines.back().first != line.sourceLine)
                lines.push_back({line.sourceLine, evidence.code.textOf(line)});
    }
    html += "<table class=\"whole\">\n";
    // A row's class is "in-place", " violation-line", both or empty. The CSS outlines the first
    // and colours the number cell of the second.
    for (const auto& line : lines)
        html += "<tr id=\"L" + std::to_string(line.first) + "\" class=\"" +
                (std::binary_search(inPlaces.begin(), inPlaces.end(), line.first) ? "in-place" : "") +
                (std::binary_search(violationLines.begin(), violationLines.end(), line.first) ? " violation-line" : "") +
                "\"" +
                ">" + numberCell(line.first) + "<td class=\"text\">" + codeLineAsHtml(line.second, evidence.utf8) +
                "</td></tr>\n";
    return html + "</table>\n" + printFooter(run) + "</body>\n</html>\n";
}

}  // namespace similar_pages
