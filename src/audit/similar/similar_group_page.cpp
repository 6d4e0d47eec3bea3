/*
 * Builds a group's page in three parts: a grid of members by places, the pairs inside the group,
 * and the submissions near it. The grid comes from each member's kWholeAnswer fingerprint per
 * place. Cells with the same key in a place share a label and a colour, both taken from the first
 * member (in member order) that has that key. Pairs are listed in the report order the caller
 * passes. A pair with exactly one member in the group turns its other side into a near member. The
 * page reads the cohort and the similarity results only.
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

// Colours for answers told apart on a group's page: the same answer in a
// place, the same colour.
const char* const kAnswerColours[] = {"#f6a46b", "#8ecae6", "#b5e48c", "#cdb4db", "#ffd166",
                                      "#90be6d", "#f28482", "#a0c4ff", "#e9c46a", "#bde0fe"};

}  // namespace

// A group's page: a grid of its members by places, each cell the member's
// whole answer there (names aside), the same answer in the same colour and
// how many of the cohort wrote it; every pair of the group linked; the
// near-members (in a reported pair with a member, not in the group).
std::string groupPage(const SimilarRun& run, size_t number, const std::vector<size_t>& order) {
    // number counts groups from 1, the same as groupLink and the caller's loop.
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
    // A member's places is one past its last marked place with code, so the grid's width covers
    // every member's widest answer.
    for (uint32_t member : group.members) places = std::max(places, cohort[member].places);
    html += "<h2>Answers, place by place</h2>\n<p class=\"legend\">Each cell is a member's whole answer in a "
            "place, names and order aside: the same answer, the same colour, with how many of the cohort wrote "
            "it. A grey cell is an answer many wrote; an empty one, an answer of the member's own.</p>\n"
            "<table class=\"grid\"><thead><tr><th>Member</th>";
    for (int place = 0; place < places; ++place)
        html += "<th>" + escapeHtml(placeName(run, place)) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    // Each member's whole answer in each place (names aside), or none:
    // one pass over its fingerprints.
    std::vector<std::vector<const Fingerprint*>> wholes(group.members.size(),
                                                        std::vector<const Fingerprint*>(size_t(places)));
    // The pointers point into the cohort's fingerprint lists. Negative places (fixed text, names,
    // answer pairs) and places beyond the grid are skipped. A null entry means the member has no
    // whole answer there.
    for (size_t m = 0; m < group.members.size(); ++m)
        for (const Fingerprint& print : cohort[group.members[m]].prints)
            if (print.kind() == EvidenceKind::kWholeAnswer && print.place >= 0 && print.place < places)
                wholes[m][size_t(print.place)] = &print;
    for (size_t m = 0; m < group.members.size(); ++m) {
        const uint32_t member = group.members[m];
        const SubmissionEvidence& evidence = cohort[member];
        const double joined = joinedScore(group, member);
        html += "<tr><th><a href=\"" + fileViewLink(member) + "\"><code>" + pathAsHtml(evidence.path) +
                "</code></a>" + pastHtml(run, member) +
                (joined >= 0 ? " <span class=\"joined\">(joined: " + scoreText(joined) + ")</span>" : std::string()) +
                "</th>";
        for (int place = 0; place < places; ++place) {
            const Fingerprint* whole = wholes[m][size_t(place)];
            if (whole == nullptr) {
                html += "<td class=\"answer none\">—</td>";
                continue;
            }
            // The answer's colour: by the first member that wrote it.
            size_t first = 0;
            // This loop always stops, at the latest at member m itself. For example, if members 0
            // and 2 share a key and member 1 does not, both cells get first = 0: colour
            // kAnswerColours[0] and label "answer A".
            while (wholes[first][size_t(place)] == nullptr || wholes[first][size_t(place)]->key != whole->key)
                ++first;
            // An answer all wrote is as popular as any.
            const Rarity rarity =
                std::max(Rarity::kPopular, rarityOf(rarityEvidence(whole->sharedBy, cohort.size())));
            // The same string for every cell with the same answer in one place, put in data-answer
            // for the page's scripts.
            const std::string answer = std::to_string(place) + "-" + std::to_string(first);
            std::string style;
            // Only answers shared by two or more and at least uncommon get a colour. Popular ones
            // stay grey through the "popular" class, and answers shared by fewer than two show
            // "its own". Colours repeat every ten first-members and letters every 26.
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
    // binary_search needs group.members in ascending order.
    auto member = [&](uint32_t s) { return std::binary_search(group.members.begin(), group.members.end(), s); };
    // A pair with both sides in the group is listed. A pair with one side in it adds the other
    // side to near. A pair with neither side in it is left out.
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
    if (!group.near.empty()) {
        html += "<p>Under the cut against the group as one author, above chance:</p>\n<ul class=\"near\">\n";
        for (const GroupCandidate& candidate : group.near)
            html += "<li><a href=\"" + fileViewLink(candidate.submission) + "\"><code>" +
                    pathAsHtml(cohort[candidate.submission].path) + "</code></a>" +
                    pastHtml(run, candidate.submission) + " " + scoreText(candidate.score) + "</li>\n";
        html += "</ul>\n";
    }
    // An outsider in reported pairs with several members appears once.
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    // "None" is written only when both the pair-based near list and group.near are empty.
    if (near.empty() && group.near.empty())
        html += "<p>None: no submission outside the group is in a pair reported with a member, or near it as "
                "one author.</p>\n";
    if (!near.empty()) html += "<p>In a pair reported with a member, but not in the group:</p>\n<ul class=\"near\">\n";
    for (uint32_t other : near)
        html += "<li><a href=\"" + fileViewLink(other) + "\"><code>" + pathAsHtml(cohort[other].path) +
                "</code></a>" + pastHtml(run, other) + "</li>\n";
    if (!near.empty()) html += "</ul>\n";
    return html + printFooter(run) + "</body>\n</html>\n";
}

}  // namespace similar_pages
