/*
 * Writes the similar report's index page: a histogram of the scores of the pairs that met in the
 * index, a table of the reported pairs with the filters its script reads, the groups with their
 * joined and near members, and, where the run has staff decisions, the pairs decided not copied
 * and the decisions on pairs this run did not report. pairsTable, histogram and pairFilters each
 * return a piece of HTML built from the SimilarRun alone. indexPage joins them in the page's order
 * and ends with the inlined script that sorts and filters the tables through the data attributes
 * of each row. No state is kept between calls.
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

namespace similar_pages {

namespace {

// A table of the reported pairs: those decided "not copied" where apart,
// else the others; with a column of decisions where the run has them.
// Each row carries what the filters of pairs.js read.
std::string pairsTable(const SimilarRun& run, bool apart, const char* id) {
    const Similarity& similarity = *run.similarity;
    // The Decision column is there only where the run has decisions; each row's cell and the
    // colspan of the empty-table row must follow the same choice.
    const bool decisions = run.decided != nullptr;
    std::string html = std::string("<table id=\"") + id +
                       "\">\n<thead><tr><th data-sort=\"number\">Rank</th><th data-sort=\"number\">Score</th>"
                       "<th data-sort=\"number\">Group</th><th data-sort=\"number\" title=\"places that share "
                       "uncommon or rare code\">Places</th><th data-sort=\"text\">A</th><th data-sort=\"text\">B"
                       "</th><th data-sort=\"text\">Strongest place</th>" +
                       (decisions ? "<th data-sort=\"text\">Decision</th>" : "") + "</tr></thead>\n<tbody>\n";
    size_t rows = 0;
    // Rank is the pair's index plus one, since pairs are kept highest first, so a pair keeps its
    // rank whichever table or order it is shown in. decidedNotCopied puts each pair in exactly one
    // of the two tables.
    for (size_t index : pairsInReportOrder(run)) {
        const PairMatch& pair = similarity.pairs[index];
        if (decidedNotCopied(run, pair) != apart) continue;
        ++rows;
        const size_t rank = index + 1;
        // A group of 0 means in no group: the data-group attribute and the Group cell are then
        // both left empty.
        const uint32_t group = pairGroup(run, pair);
        std::string link = "<a href=\"pages/" + pageLink(index) + "\">";
        const std::string same = samenessWords(pair.identical, pair.byteIdentical);
        const PairDecision* decision = decisionOn(run.decided, pair);
        // data-score, data-group and data-decision carry what the filters compare; data-decision
        // is empty for a pair with no decision.
        html += "<tr class=\"pair\" data-score=\"" + scoreText(pair.score) + "\" data-group=\"" +
                (group > 0 ? std::to_string(group) : std::string()) + "\" data-decision=\"" +
                (decision != nullptr ? decisionWord(decision->decision) : "") + "\"><td>" + link +
                std::to_string(rank) + "</a></td><td>" + scoreText(pair.score) +
                (same.empty() ? std::string() : " <span class=\"identical\">" + same + "</span>") +
                "</td><td>" + (group > 0 ? std::to_string(group) : std::string("")) + "</td><td>" +
                std::to_string(placesShared(pair)) + "</td><td>" + link + "<span class=\"path\">" +
                pathAsHtml((*run.cohort)[pair.a].path) + "</span></a>" + pastHtml(run, pair.a) + "</td><td>" +
                link + "<span class=\"path\">" + pathAsHtml((*run.cohort)[pair.b].path) + "</span></a>" +
                pastHtml(run, pair.b) + "</td><td>" +
                (pair.places.empty() ? std::string() : escapeHtml(placeName(run, pair.places.front().place))) +
                "</td>" +
                (decisions ? "<td>" + (decision != nullptr ? staffText(decisionText(*decision, pair.score))
                                                          : std::string()) +
                                 "</td>"
                           : std::string()) +
                "</tr>\n";
    }
    // An empty main table with reported pairs means every reported pair was decided not copied,
    // and the message says so.
    if (rows == 0 && !apart)
        html += "<tr><td colspan=\"" + std::string(decisions ? "8" : "7") + "\">No pair scores " +
                scoreText(run.options.minScore) + " or more" + (similarity.pairs.empty() ? "" : " but those decided not copied") + ".</td></tr>\n";
    // A fixed colspan of 8 holds because the apart table is built only where run.decided is set,
    // so the Decision column is always there.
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
    // The reported pairs, counted by the same bins, give the red part of each bar.
    for (const PairMatch& pair : similarity.pairs) ++reported[scoreBin(pair.score)];
    // most starts at 1 so that top is at least log(2), and height never divides by zero when no
    // pair met.
    size_t most = 1;
    for (size_t count : similarity.scoreCounts) most = std::max(most, count);
    // Heights by the logarithm: a few copies beside thousands of honest pairs.
    const double top = std::log1p(static_cast<double>(most));
    // A bin of n pairs gets 2 + 118·log(1+n)/log(1+most) pixels: the fullest bin 120, and with
    // most = 1000 a bin of 1 about 2 + 118·0.693/6.909 ≈ 13.8, so a few copies stay visible.
    auto height = [&](size_t count) { return count == 0 ? 0.0 : 2 + 118 * std::log1p(double(count)) / top; };
    // Bars stand on y = base, from x = left, each bin width pixels wide: 20 bins span 440 pixels,
    // and the viewBox adds 10 on the right.
    const int left = 40, width = 22, base = 140;
    std::string svg = "<figure class=\"histogram\"><svg role=\"img\" viewBox=\"0 0 " +
                      std::to_string(left + width * kScoreBins + 10) + " 175\" aria-labelledby=\"histogram-caption\">\n";
    char text[200];
    for (size_t bin = 0; bin < kScoreBins; ++bin) {
        // Taking the larger count keeps a bar never shorter than its reported part.
        const size_t count = std::max(similarity.scoreCounts[bin], reported[bin]);
        const double all = height(count), shown = height(reported[bin]);
        // Each bin gives its range and count in a title; bin 3, for example, reads 0.15 to 0.20.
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
    // Ticks at 0.0, 0.2, …, 1.0 fall at x = 40 + 44·tick: 1.0 lands at 480, the right edge of the
    // last bar.
    for (int tick = 0; tick <= 10; tick += 2) {
        snprintf(text, sizeof text, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">%.1f</text>\n",
                 left + tick * width * int(kScoreBins) / 10, base + 14, tick / 10.0);
        svg += text;
    }
    // The line at x = 260 is the boundary between bins 9 and 10, the score 0.5 that about one
    // honest pair of the cohort reaches by chance.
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
    // The form starts hidden, so a page whose script does not run shows no filters that cannot
    // work.
    std::string html = "<form class=\"filters\" id=\"pair-filters\" hidden><label>Score at least <input "
                       "id=\"score-filter\" type=\"number\" min=\"0\" max=\"1\" step=\"0.05\"></label>"
                       "<label>Group <select id=\"group-filter\"><option value=\"\">all</option><option "
                       "value=\"any\">in a group</option><option value=\"none\">in none</option>";
    // Groups are numbered from 1, matching the sections' group-N ids and groupLink below.
    for (size_t g = 1; g <= run.similarity->groups.size(); ++g)
        html += "<option value=\"" + std::to_string(g) + "\">group " + std::to_string(g) + "</option>";
    html += "</select></label><label>Folder or path contains <input id=\"folder-filter\" type=\"search\">"
            "</label><label>Decision <select id=\"decision-filter\"><option value=\"\">all</option>"
            "<option value=\"none\">none yet</option>";
    // The decision options use decisionWord, the same words as the rows' data-decision.
    for (Decision decision : {Decision::kCopied, Decision::kNotCopied, Decision::kUndecided})
        html += std::string("<option value=\"") + decisionWord(decision) + "\">" + decisionWord(decision) +
                "</option>";
    return html + "</select></label><output id=\"pairs-shown\"></output></form>\n";
}

}  // namespace

std::string indexPage(const SimilarRun& run) {
    const Similarity& similarity = *run.similarity;
    std::string html = head("answer-audit similar", "similar.css");
    html += "<h1>Submissions that share rare code, against <code>" + pathAsHtml(run.templatePath) +
            "</code></h1>\n<p>Written " + escapeHtml(run.date) + " by answer-audit " +
            escapeHtml(run.version) + ". " + escapeHtml(similarSummary(run)) + ".</p>\n" + kCaution;
    // The notice appears only where smallCohortNotice gives text for this cohort's size.
    const std::string notice = smallCohortNotice(run.cohort->size());
    if (!notice.empty())
        html += "<p class=\"notice\" id=\"small-cohort\">Notice: " + escapeHtml(notice) + ".</p>\n";
    html += "<h2>Scores</h2>\n" + histogram(run);
    html += "<h2>Pairs</h2>\n" + pairFilters(run) + pairsTable(run, false, "pairs");
    html += "<h2>Groups</h2>\n";
    if (similarity.groups.empty()) html += "<p>No three or more submissions share one answer.</p>\n";
    for (size_t g = 0; g < similarity.groups.size(); ++g) {
        const Group& group = similarity.groups[g];
        // The section's id and the link both number the group g + 1, as the filter's options do.
        html += "<section class=\"group\" id=\"group-" + std::to_string(g + 1) + "\"><h3><a class=\"group-page\" "
                "href=\"pages/" + groupLink(g + 1) + "\">Group " +
                std::to_string(g + 1) + "</a>: " + std::to_string(group.members.size()) + " submissions, " +
                (group.identical || group.byteIdentical
                     ? "<span class=\"identical\">" + samenessWords(group.identical, group.byteIdentical) +
                           "</span>, "
                     : std::string()) +
                "pairs scoring " + scoreText(group.lowest) + " to " +
                scoreText(group.highest) + "</h3>\n<ul>\n";
        for (uint32_t member : group.members) {
            // Only a score of 0 or more from joinedScore is shown as joined; any other score gets
            // no note.
            const double score = joinedScore(group, member);
            const std::string joined = score >= 0 ? " <span class=\"joined\">(joined: " + scoreText(score) +
                                                        " against the group as one author)</span>"
                                                  : "";
            html += "<li><code>" + pathAsHtml((*run.cohort)[member].path) + "</code>" + pastHtml(run, member) +
                    joined + "</li>\n";
        }
        html += "</ul>";
        // Near candidates are listed apart from the members, with their score against the group.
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
    // Both decision sections appear only where the run has decisions.
    if (run.decided != nullptr) {
        html += "<h2>Decided not copied</h2>\n<p>These pairs join no group.</p>\n" +
                pairsTable(run, true, "not-copied");
        html += "<h2>Decisions on pairs not found in this run</h2>\n";
        // Decisions naming pairs that are not among this run's reported pairs are listed here so
        // that none is silently lost.
        const std::vector<const PairDecision*> notFound = decisionsNotFound(*run.decided, *run.similarity);
        // The list is opened only when it has items and closed under the same condition below, so
        // an empty list is never written.
        if (notFound.empty()) html += "<p>None: every decision is on a pair above.</p>\n";
        else html += "<ul id=\"not-found\">\n";
        for (const PairDecision* decision : notFound)
            html += "<li><code>" + staffText(decision->a) + "</code> and <code>" + staffText(decision->b) +
                    "</code>: decided " + staffText(decisionText(*decision, -1)) + " (line " +
                    std::to_string(decision->line) + " of the decisions)</li>\n";
        if (!notFound.empty()) html += "</ul>\n";
    }
    // The pairs script is inlined here, where the pair pages link theirs from the parent folder.
    html += printFooter(run) + "<script>\n" + std::string(pairsScript()) + "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace similar_pages
