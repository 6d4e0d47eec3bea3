/*
 * Renders one similarity run three ways: JSON Lines records, a UTF-8 CSV for staff to fill in and
 * give back, and a terminal table, plus a one-line summary. Every writer takes pairs from
 * pairsInReportOrder, so pairs not decided "not copied" come before those that were; group records
 * or rows follow, and with decisions given, decisions matching no pair of this run come last so
 * they are kept. Pair detail comes from fragmentsOf, which merges a place's shared prints into
 * line ranges that whyItCounts, sharedNames, alsoIn and linesOf then describe. run.cohort and
 * run.similarity are always read; run.decided, run.holders and run.pastFolders each switch on
 * their own fields only when set or non-empty.
 */
#include "audit/similar/similar_reports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "audit/analysis/readable_text.h"
#include "audit/analysis/text_encoding.h"
#include "audit/output/counted_words.h"
#include "audit/output/csv_field.h"
#include "platform/path_text.h"

using Json = nlohmann::ordered_json;

// Two decimals for every score in the CSV, the table and the decision text, e.g. 0.8349 gives
// "0.83".
std::string scoreText(double score) {
    char text[16];
    snprintf(text, sizeof text, "%.2f", score);
    return text;
}

namespace {

// The phrase whyItCounts uses for each kind of evidence; a value outside the switch yields an
// empty phrase.
const char* kindWords(EvidenceKind kind) {
    switch (kind) {
    case EvidenceKind::kStatement: return "the same statement word for word";
    case EvidenceKind::kRenamedStatement: return "the same statement, names and constants aside";
    case EvidenceKind::kStatementPair: return "the same two statements, in any order";
    case EvidenceKind::kSequence: return "the same run of code, names aside";
    case EvidenceKind::kWholeAnswer: return "the same whole answer, names and order aside";
    case EvidenceKind::kWholeAnswerWords: return "the same whole answer word for word, in any order";
    case EvidenceKind::kAnswerPair: return "the same answers in several places together";
    case EvidenceKind::kFixedText: return "the same change to the fixed text";
    case EvidenceKind::kName: return "the same name or constant";
    }
    return "";
}

// Inclusive ranges that share a line or sit side by side count, so 3–5 and 6–8 pass (3 <= 9 and 6
// <= 6), while 3–5 and 7–9 fail (7 <= 6 is false).
bool overlapsOrTouches(int first, int last, int otherFirst, int otherLast) {
    return first <= otherLast + 1 && otherFirst <= last + 1;
}

// A path as the audit's JSON writes it: readable, with the system's bytes
// for it (as UTF-8 where the system's are another encoding) beside it in
// hexadecimal where the text is not exact.
void pathJson(Json* object, const char* key, const std::string& path) {
    // readablePath clears exact when the readable form cannot stand for the bytes; only then is a
    // sibling key added, so key "a" gains "a_bytes".
    bool exact = true;
    (*object)[key] = readablePath(path, &exact);
    if (!exact) (*object)[std::string(key) + "_bytes"] = hexBytes(nativePathToUtf8(path));
}

// A pair's decision as the JSON Lines report writes it; score: the
// pair's now, negative for a pair not found.
void decisionJson(Json* object, const PairDecision* decision, double score) {
    (*object)["decision"] = decision != nullptr ? Json(decisionWord(decision->decision)) : Json(nullptr);
    (*object)["note"] = decision != nullptr ? Json(decision->note) : Json(nullptr);
    (*object)["decided_score"] =
        decision != nullptr && decision->hasScore ? Json(decision->score) : Json(nullptr);
    // score_moved is written only when a live score is passed; decisions not found pass -1 and get
    // no such key, while a found pair with no decision gets false.
    if (score >= 0) (*object)["score_moved"] = decision != nullptr && scoreMoved(*decision, score);
}

// Each line of the range becomes {line, text}, with text_bytes holding the raw bytes in hex
// whenever readableLine reports the text as not exact.
Json linesJson(const SubmissionEvidence& evidence, int32_t place, int first, int last) {
    Json lines = Json::array();
    for (const auto& line : linesOf(evidence, place, first, last)) {
        Json item;
        item["line"] = line.first;
        bool exact = true;
        item["text"] = readableLine(line.second, evidence.utf8, &exact);
        if (!exact) item["text_bytes"] = hexBytes(line.second);
        lines.push_back(std::move(item));
    }
    return lines;
}

// The place that says most, in words, for the CSV and the table.
std::string strongestPlace(const SimilarRun& run, const PairMatch& pair) {
    // Takes the first entry of pair.places as that place; a pair with no places gets an empty
    // cell.
    return pair.places.empty() ? "" : placeName(run, pair.places.front().place);
}

}  // namespace

// The negated test sends zero, negatives and NaN to nothing; then 0.5 is popular, 1 and 2.5 are
// uncommon, and 3 or more is rare.
Rarity rarityOf(double evidence) {
    if (!(evidence > 0)) return Rarity::kNothing;
    if (evidence < 1) return Rarity::kPopular;
    return evidence < 3 ? Rarity::kUncommon : Rarity::kRare;
}

const char* rarityName(Rarity rarity) {
    switch (rarity) {
    case Rarity::kNothing: return "nothing";
    case Rarity::kPopular: return "popular";
    case Rarity::kUncommon: return "uncommon";
    case Rarity::kRare: return "rare";
    }
    return "";
}

// Relies on Rarity's declared order, so uncommon and rare places count and a place with evidence
// 0.5 does not add to places_shared.
bool carriesEvidence(const PlaceMatch& place) { return rarityOf(place.evidence) >= Rarity::kUncommon; }

size_t placesShared(const PairMatch& pair) {
    return static_cast<size_t>(std::count_if(pair.places.begin(), pair.places.end(), carriesEvidence));
}

// Empty when the cohort is large enough, so callers can test for an empty string before printing a
// notice.
std::string smallCohortNotice(size_t cohortSize) {
    if (cohortSize >= kFewestForRarity) return "";
    return "only " + counted(cohortSize, "submission", "submissions") +
           ": too few to tell a rare answer from a common one (under " + std::to_string(kFewestForRarity) +
           "); read every pair whatever its score";
}

// Gives each submission its 1-based group number, 0 for none; a submission listed in two groups
// keeps the later number. Member indexes must be below cohortSize.
std::vector<uint32_t> groupNumbers(size_t cohortSize, const std::vector<Group>& groups) {
    std::vector<uint32_t> numbers(cohortSize, 0);
    for (size_t g = 0; g < groups.size(); ++g)
        for (uint32_t member : groups[g].members) numbers[member] = static_cast<uint32_t>(g + 1);
    return numbers;
}

// Submissions from firstPast on belong to earlier years, and pastStarts holds each past folder's
// first index in ascending order, as upper_bound needs. With pastStarts {10, 14}, submission 12
// gives upper_bound position 1, so folder 0; submission 14 gives position 2, so folder 1; anything
// below 10 gives position 0 and null.
const std::string* pastFolderOf(const SimilarRun& run, uint32_t submission) {
    if (submission < run.firstPast || run.pastStarts.empty()) return nullptr;
    size_t folder = static_cast<size_t>(
        std::upper_bound(run.pastStarts.begin(), run.pastStarts.end(), submission) - run.pastStarts.begin());
    return folder == 0 ? nullptr : &run.pastFolders[folder - 1];
}

// Empty for a current submission, which the table tests before adding brackets.
std::string pastLabel(const SimilarRun& run, uint32_t submission) {
    const std::string* folder = pastFolderOf(run, submission);
    return folder == nullptr ? std::string() : "earlier year: " + decodedPath(*folder);
}

// A pair shows a group only when both sides carry the same nonzero group and it is not decided not
// copied, so such a pair between two members of one group shows none.
uint32_t pairGroup(const SimilarRun& run, const PairMatch& pair) {
    const uint32_t group = run.groupOf[pair.a];
    return group > 0 && group == run.groupOf[pair.b] && !decidedNotCopied(run, pair) ? group : 0;
}

// Linear scan of the group's joined list; null means the submission is a member through its pairs,
// not one weighed against the group.
const GroupCandidate* joinedBy(const Group& group, uint32_t member) {
    for (const GroupCandidate& candidate : group.joined)
        if (candidate.submission == member) return &candidate;
    return nullptr;
}

// -1 marks a member that did not join; callers test score >= 0.
double joinedScore(const Group& group, uint32_t member) {
    const GroupCandidate* joined = joinedBy(group, member);
    return joined != nullptr ? joined->score : -1;
}

bool decidedNotCopied(const SimilarRun& run, const PairMatch& pair) {
    const PairDecision* decision = decisionOn(run.decided, pair);
    return decision != nullptr && decision->decision == Decision::kNotCopied;
}

// Two passes over the pairs keep the similarity order within each half; the indexes returned also
// serve as ranks (index + 1), so a pair moved to the end keeps its rank.
std::vector<size_t> pairsInReportOrder(const SimilarRun& run) {
    std::vector<size_t> order;
    const std::vector<PairMatch>& pairs = run.similarity->pairs;
    for (bool apart : {false, true})
        for (size_t i = 0; i < pairs.size(); ++i)
            if (decidedNotCopied(run, pairs[i]) == apart) order.push_back(i);
    return order;
}

// With a moved score this reads like "<word> (decided at 0.71, now 0.83): <note>"; a negative
// score leaves out the parenthesis, and an empty note leaves out the colon.
std::string decisionText(const PairDecision& decision, double score) {
    std::string text = decisionWord(decision.decision);
    if (score >= 0 && scoreMoved(decision, score))
        text += " (decided at " + scoreText(decision.score) + ", now " + scoreText(score) + ")";
    if (!decision.note.empty()) text += ": " + decision.note;
    return text;
}

// The special places are tested before the range check; any other index outside run.places, or a
// template kind not handled here, is "extra-place".
std::string placeKind(const SimilarRun& run, int32_t place) {
    if (place == kFixedTextPlace) return "fixed-text";
    if (place == kNamesPlace) return "names";
    if (place == kAnswerPairsPlace) return "answer-pairs";
    if (place < 0 || static_cast<size_t>(place) >= run.places.size()) return "extra-place";
    switch (run.places[static_cast<size_t>(place)].kind) {
    case kRegionBeginLine: return "region";
    case kLineSlotMarker: return "line-slot";
    case kInlineSlotLine: return "inline-slot";
    default: return "extra-place";
    }
}

std::string placeName(const SimilarRun& run, int32_t place) {
    if (place == kFixedTextPlace) return "fixed text";
    if (place == kNamesPlace) return "names and constants";
    if (place == kAnswerPairsPlace) return "answers in several places together";
    if (place < 0 || static_cast<size_t>(place) >= run.places.size())
        return "marked place " + std::to_string(place + 1) + " (not in the template)";
    const TemplatePlace& marked = run.places[static_cast<size_t>(place)];
    std::string kind = placeKind(run, place);
    std::replace(kind.begin(), kind.end(), '-', ' ');
    return kind + " at template line " + std::to_string(marked.line);
}

// Byte-identical takes precedence over identical; neither gives an empty string, which callers
// test.
std::string samenessWords(bool identical, bool byteIdentical) {
    return byteIdentical ? "byte-identical" : identical ? "identical answers" : "";
}

// One greedy pass: each print joins the first fragment whose a range and b range both overlap or
// touch it, otherwise it starts a new fragment. Prints a 3–4/b 10–11 and a 5–6/b 12–12 become one
// fragment a 3–6, b 10–12; a later print a 5–6/b 20–21 touches on a but not on b, so it stands
// alone. Fragments already made are not merged with each other.
std::vector<Fragment> fragmentsOf(const PlaceMatch& place) {
    std::vector<Fragment> fragments;
    for (const SharedPrint& print : place.prints) {
        bool merged = false;
        for (Fragment& fragment : fragments) {
            if (!overlapsOrTouches(fragment.aFirst, fragment.aLast, print.aFirst, print.aLast) ||
                !overlapsOrTouches(fragment.bFirst, fragment.bLast, print.bFirst, print.bLast))
                continue;
            fragment.aFirst = std::min(fragment.aFirst, print.aFirst);
            fragment.aLast = std::max(fragment.aLast, print.aLast);
            fragment.bFirst = std::min(fragment.bFirst, print.bFirst);
            fragment.bLast = std::max(fragment.bLast, print.bLast);
            // The fragment keeps the key and count of its least shared print, which alsoIn and the
            // "shared by" text then use, while its evidence is the highest of its prints.
            if (print.sharedBy < fragment.sharedBy) {
                fragment.sharedBy = print.sharedBy;
                fragment.key = print.key;
            }
            // Every name print's key is collected so sharedNames can find all names the fragment
            // covers, not only the one kept in key.
            if (print.kind == EvidenceKind::kName) fragment.nameKeys.push_back(print.key);
            if (std::find(fragment.kinds.begin(), fragment.kinds.end(), print.kind) == fragment.kinds.end())
                fragment.kinds.push_back(print.kind);
            fragment.evidence = std::max(fragment.evidence, print.evidence);
            merged = true;
            break;
        }
        // A new fragment starts from the print alone: one kind, and its key in nameKeys only for a
        // name print.
        if (!merged)
            fragments.push_back({print.aFirst, print.aLast, print.bFirst, print.bLast, print.sharedBy,
                                 {print.kind}, print.evidence, print.key,
                                 print.kind == EvidenceKind::kName ? std::vector<uint64_t>{print.key}
                                                                   : std::vector<uint64_t>{}});
    }
    // Kinds are sorted so every fragment lists them in EvidenceKind's declared order, and
    // why-texts read alike across fragments.
    for (Fragment& fragment : fragments) std::sort(fragment.kinds.begin(), fragment.kinds.end());
    // Fragments are ordered by where they start in a, then in b, so the CSV's first_fragment is
    // the earliest one in a.
    std::sort(fragments.begin(), fragments.end(), [](const Fragment& x, const Fragment& y) {
        return std::tie(x.aFirst, x.bFirst) < std::tie(y.aFirst, y.bFirst);
    });
    return fragments;
}

// Reads side a's lines of the names place over the fragment's a range, keeps each telling name
// whose key is among the fragment's name keys, and drops repeats of the same readable text, in
// first-seen order. A fragment with no name prints gives an empty list at once.
std::vector<std::string> sharedNames(const SubmissionEvidence& evidence, const Fragment& fragment) {
    std::vector<std::string> names;
    if (fragment.nameKeys.empty()) return names;
    for (const auto& line : linesOf(evidence, kNamesPlace, fragment.aFirst, fragment.aLast))
        for (const auto& name : tellingNamesOf(line.second)) {
            if (std::find(fragment.nameKeys.begin(), fragment.nameKeys.end(), name.second) ==
                fragment.nameKeys.end())
                continue;
            const std::string readable = readableLine(name.first, evidence.utf8);
            if (std::find(names.begin(), names.end(), readable) == names.end()) names.push_back(readable);
        }
    return names;
}

// One clause per kind, joined by "; ", then the number sharing the fragment out of the cohort. For
// kinds statement then name with names {"total"}, it reads "the same statement word for word; the
// same name or constant: total; shared by ..." A name kind with no names found falls back to the
// generic phrase.
std::string whyItCounts(const Fragment& fragment, size_t cohortSize, const std::vector<std::string>& names) {
    std::string words;
    for (EvidenceKind kind : fragment.kinds) {
        if (!words.empty()) words += "; ";
        if (kind == EvidenceKind::kName && !names.empty()) {
            words += names.size() == 1 ? "the same name or constant: " : "the same names and constants: ";
            for (size_t i = 0; i < names.size(); ++i) words += (i > 0 ? ", " : "") + names[i];
        } else {
            words += kindWords(kind);
        }
    }
    words += "; shared by " + std::to_string(fragment.sharedBy) + " of " + countText(cohortSize) + " " +
             nounFor(cohortSize, "submission", "submissions");
    return words;
}

// listed must point somewhere; it says whether the holders index knows this key at all, so callers
// can tell "unknown" (listed false) from "no one else" (listed true, empty list).
std::vector<uint32_t> alsoIn(const SimilarRun& run, const PairMatch& pair, const Fragment& fragment,
                             bool* listed) {
    std::vector<uint32_t> others;
    *listed = run.holders != nullptr && run.holders->listed(fragment.key);
    if (!*listed) return others;
    for (uint32_t holder : run.holders->of(fragment.key))
        if (holder != pair.a && holder != pair.b) others.push_back(holder);
    return others;
}

// Fixed text is read from the changed lines by line number. Otherwise the kept code is walked: the
// names and answer-pairs places take lines from any place, every other place only its own, within
// first..last inclusive. A source line repeated in consecutive entries is taken once, from its
// first entry.
std::vector<std::pair<int, std::string>> linesOf(const SubmissionEvidence& evidence, int32_t place,
                                                 int first, int last) {
    std::vector<std::pair<int, std::string>> lines;
    if (place == kFixedTextPlace) {
        for (const ChangedLine& line : evidence.changed)
            if (line.line >= first && line.line <= last) lines.push_back({line.line, line.text});
        return lines;
    }
    for (const KeptCode::Line& line : evidence.code.lines) {
        if (place != kNamesPlace && place != kAnswerPairsPlace && line.place != place) continue;
        if (line.sourceLine < first || line.sourceLine > last) continue;
        if (!lines.empty() && lines.back().first == line.sourceLine) continue;
        lines.push_back({line.sourceLine, std::string(evidence.code.textOf(line))});
    }
    return lines;
}

namespace {

// A member or near member of a group as the JSON Lines report writes it:
// its path, and, for one weighed against the group, its score and
// evidence against it (null for a member by its pairs); with earlier
// years given, its folder of them (null for a current one).
Json groupMemberJson(const SimilarRun& run, uint32_t submission, const GroupCandidate* weighed) {
    // Scores are rounded to four decimals and evidence to two, so 0.83456 becomes 0.8346; "past"
    // appears only when earlier years were given.
    Json member;
    pathJson(&member, "path", (*run.cohort)[submission].path);
    member["score"] = weighed != nullptr ? Json(std::round(weighed->score * 10000) / 10000) : Json(nullptr);
    member["evidence"] = weighed != nullptr ? Json(std::round(weighed->evidence * 100) / 100) : Json(nullptr);
    if (!run.pastFolders.empty()) {
        const std::string* folder = pastFolderOf(run, submission);
        member["past"] = folder != nullptr ? Json(readablePath(*folder)) : Json(nullptr);
    }
    return member;
}

}  // namespace

// One "group" record per group, numbered from 1 in the same way as the pairs' group field.
void writeGroupsJson(const SimilarRun& run, ReportStream* out) {
    const std::vector<Group>& groups = run.similarity->groups;
    for (size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        Json object;
        object["record"] = "group";
        object["group"] = g + 1;
        object["pairs"] = group.pairs;
        object["lowest"] = std::round(group.lowest * 10000) / 10000;
        object["highest"] = std::round(group.highest * 10000) / 10000;
        object["identical_answers"] = group.identical;
        object["byte_identical"] = group.byteIdentical;
        Json members = Json::array();
        for (uint32_t member : group.members) {
            const GroupCandidate* joined = joinedBy(group, member);
            Json item = groupMemberJson(run, member, joined);
            item["joined"] = joined != nullptr;
            members.push_back(std::move(item));
        }
        object["members"] = std::move(members);
        Json near = Json::array();
        for (const GroupCandidate& candidate : group.near)
            near.push_back(groupMemberJson(run, candidate.submission, &candidate));
        object["near"] = std::move(near);
        // dump(-1, ...) writes each object on a single line, as JSON Lines needs; the replace
        // handler swaps invalid UTF-8 for U+FFFD instead of throwing.
        out->write(object.dump(-1, ' ', false, Json::error_handler_t::replace));
        out->write("\n");
    }
}

// Pair records in report order, then the group records, then, with decisions given, one record per
// decision on no pair, marked found false.
void writeSimilarJson(const SimilarRun& run, ReportStream* out) {
    const std::vector<SubmissionEvidence>& cohort = *run.cohort;
    for (size_t index : pairsInReportOrder(run)) {
        const PairMatch& pair = run.similarity->pairs[index];
        const SubmissionEvidence& a = cohort[pair.a];
        const SubmissionEvidence& b = cohort[pair.b];
        Json object;
        pathJson(&object, "a", a.path);
        pathJson(&object, "b", b.path);
        object["score"] = std::round(pair.score * 10000) / 10000;
        object["evidence"] = std::round(pair.evidence * 100) / 100;
        // Rank is the pair's position in similarity->pairs plus one, not its position in the
        // output.
        object["rank"] = index + 1;
        const uint32_t group = pairGroup(run, pair);
        const bool grouped = group > 0;
        object["group"] = grouped ? Json(group) : Json(nullptr);
        object["identical_answers"] = pair.identical;
        object["byte_identical"] = pair.byteIdentical;
        // Group-wide sameness is added only for a pair that shows a group.
        if (grouped) {
            const Group& together = run.similarity->groups[group - 1];
            object["group_identical_answers"] = together.identical;
            object["group_byte_identical"] = together.byteIdentical;
        }
        Json places = Json::array();
        for (const PlaceMatch& place : pair.places) {
            Json item;
            item["place"] = placeName(run, place.place);
            item["kind"] = placeKind(run, place.place);
            // Special places and places outside the template get a null template_line.
            item["template_line"] =
                place.place >= 0 && static_cast<size_t>(place.place) < run.places.size()
                    ? Json(run.places[static_cast<size_t>(place.place)].line)
                    : Json(nullptr);
            item["evidence"] = std::round(place.evidence * 100) / 100;
            Json fragments = Json::array();
            for (const Fragment& fragment : fragmentsOf(place)) {
                Json piece;
                piece["a_lines"] = {fragment.aFirst, fragment.aLast};
                piece["b_lines"] = {fragment.bFirst, fragment.bLast};
                piece["shared_by"] = fragment.sharedBy;
                piece["rarity"] = rarityName(rarityOf(fragment.evidence));
                Json kinds = Json::array();
                for (EvidenceKind kind : fragment.kinds) kinds.push_back(evidenceKindName(kind));
                piece["evidence"] = kinds;
                // Names come from side a's text only; the names key is written only when the
                // fragment holds name prints, and may be an empty array if none of a's names
                // matched.
                piece["why"] = whyItCounts(fragment, cohort.size(), sharedNames(a, fragment));
                if (!fragment.nameKeys.empty()) piece["names"] = sharedNames(a, fragment);
                bool listed = false;
                const std::vector<uint32_t> others = alsoIn(run, pair, fragment, &listed);
                // also_in is null when the holders index does not know the key, and an empty array
                // when it does but only the pair holds it.
                Json also = listed ? Json::array() : Json(nullptr);
                for (uint32_t other : others) {
                    Json holder;
                    pathJson(&holder, "path", cohort[other].path);
                    also.push_back(std::move(holder));
                }
                piece["also_in"] = std::move(also);
                piece["a_text"] = linesJson(a, place.place, fragment.aFirst, fragment.aLast);
                piece["b_text"] = linesJson(b, place.place, fragment.bFirst, fragment.bLast);
                fragments.push_back(std::move(piece));
            }
            item["fragments"] = std::move(fragments);
            places.push_back(std::move(item));
        }
        object["places"] = std::move(places);
        // a_past and b_past appear only with earlier years given, null for a current submission.
        if (!run.pastFolders.empty())
            for (const auto& side : {std::make_pair("a_past", pair.a), std::make_pair("b_past", pair.b)}) {
                const std::string* folder = pastFolderOf(run, side.second);
                object[side.first] = folder != nullptr ? Json(readablePath(*folder)) : Json(nullptr);
            }
        // found and the decision fields appear only when decisions were given; a pair with none
        // gets null decision fields.
        if (run.decided != nullptr) {
            object["found"] = true;
            decisionJson(&object, decisionOn(run.decided, pair), pair.score);
        }
        out->write(object.dump(-1, ' ', false, Json::error_handler_t::replace));
        out->write("\n");
    }
    writeGroupsJson(run, out);
    if (run.decided == nullptr) return;
    // Not-found decisions carry a and b as they were recorded, not as cohort paths, with their
    // line in the decisions file.
    for (const PairDecision* decision : decisionsNotFound(*run.decided, *run.similarity)) {
        Json object;
        object["a"] = decision->a;
        object["b"] = decision->b;
        object["found"] = false;
        object["decisions_line"] = decision->line;
        decisionJson(&object, decision, -1);
        out->write(object.dump(-1, ' ', false, Json::error_handler_t::replace));
        out->write("\n");
    }
}

// Rows follow the header of writeSimilarCsv: empty rank and score, the path in column a, empty b,
// the group number under group, then seven empty cells up to note. A since_decision cell is added
// with decisions given and a past cell with earlier years, then group_role and
// score_against_group.
void writeGroupsCsv(const SimilarRun& run, ReportStream* out) {
    const std::vector<Group>& groups = run.similarity->groups;
    // A row per member and near member: no rank and no second path, so
    // that no one takes it for a pair and --decisions passes it by.
    auto row = [&](size_t number, uint32_t submission, const char* role, const GroupCandidate* weighed) {
        std::string cells = ",," + csvField(readablePath((*run.cohort)[submission].path)) + ",," +
                            std::to_string(number) + ",,,,,,,";
        if (run.decided != nullptr) cells += ",";
        if (!run.pastFolders.empty()) {
            const std::string* folder = pastFolderOf(run, submission);
            // The past cell reads "a from <folder>", since the path sits in column a.
            cells += "," + (folder != nullptr ? csvField("a from " + readablePath(*folder)) : std::string());
        }
        // Only joined and near rows have a score; a member through its pairs leaves it empty.
        cells += std::string(",") + role + "," + (weighed != nullptr ? scoreText(weighed->score) : std::string());
        out->write(cells + "\r\n");
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        for (uint32_t member : groups[g].members) {
            const GroupCandidate* joined = joinedBy(groups[g], member);
            row(g + 1, member, joined != nullptr ? "joined" : "member", joined);
        }
        for (const GroupCandidate& near : groups[g].near) row(g + 1, near.submission, "near", &near);
    }
}

// Pair rows in report order, then the rows of decisions on no pair, then one row per group member
// and near member. Rows end in \r\n, as CSV expects.
void writeSimilarCsv(const SimilarRun& run, ReportStream* out) {
    // The byte-order mark tells a spreadsheet the file is UTF-8.
    // decision and note are for the staff to fill in and give back with
    // --decisions; since_decision, with decisions given, says what changed.
    out->write(std::string("\xEF\xBB\xBFrank,score,a,b,group,places_shared,strongest_place,first_fragment,"
                           "identical_answers,byte_identical,decision,note") +
               (run.decided != nullptr ? ",since_decision" : "") + (run.pastFolders.empty() ? "" : ",past") +
               ",group_role,score_against_group\r\n");
    const std::vector<SubmissionEvidence>& cohort = *run.cohort;
    for (size_t index : pairsInReportOrder(run)) {
        const PairMatch& pair = run.similarity->pairs[index];
        const uint32_t group = pairGroup(run, pair);
        std::string first;
        if (!pair.places.empty()) {
            std::vector<Fragment> fragments = fragmentsOf(pair.places.front());
            if (!fragments.empty()) {
                const Fragment& fragment = fragments.front();
                first = "lines " + std::to_string(fragment.aFirst) + "-" + std::to_string(fragment.aLast) +
                        " and " + std::to_string(fragment.bFirst) + "-" + std::to_string(fragment.bLast) +
                        ": " + whyItCounts(fragment, cohort.size(), sharedNames(cohort[pair.a], fragment));
            }
        }
        std::string row = std::to_string(index + 1) + "," + scoreText(pair.score) + "," +
                          csvField(readablePath(cohort[pair.a].path)) + "," +
                          csvField(readablePath(cohort[pair.b].path)) + "," +
                          (group > 0 ? std::to_string(group) : "") + "," +
                          std::to_string(placesShared(pair)) + "," + csvField(strongestPlace(run, pair)) +
                          "," + csvField(first) + "," + (pair.identical ? "yes" : "") + "," +
                          (pair.byteIdentical ? "yes" : "") + ",";
        // The decision and note given back are written again, so a returned file keeps them for
        // the next run.
        const PairDecision* decision = decisionOn(run.decided, pair);
        if (decision != nullptr)
            row += csvField(decisionWord(decision->decision)) + "," + csvField(decision->note);
        else
            row += ",";
        // since_decision reads e.g. "score was 0.71" only when scoreMoved reports a change;
        // otherwise the cell is empty.
        if (run.decided != nullptr)
            row += "," + (decision != nullptr && scoreMoved(*decision, pair.score)
                              ? "score was " + scoreText(decision->score)
                              : std::string());
        if (!run.pastFolders.empty()) {
            std::string past;
            // Names only the sides from earlier years, e.g. "a from <folder>; b from <folder>", or
            // leaves the cell empty.
            for (uint32_t side : {pair.a, pair.b})
                if (const std::string* folder = pastFolderOf(run, side))
                    past += std::string(past.empty() ? "" : "; ") + (side == pair.a ? "a" : "b") + " from " +
                            readablePath(*folder);
            row += "," + csvField(past);
        }
        // The two trailing empty cells are group_role and score_against_group, which only group
        // rows fill.
        out->write(row + ",,\r\n");
    }
    // A decision on no pair of this run keeps its row, with the score it
    // was made on, so that the file given back next time still holds it.
    if (run.decided != nullptr)
        for (const PairDecision* decision : decisionsNotFound(*run.decided, *run.similarity))
            out->write("," + (decision->hasScore ? scoreText(decision->score) : std::string()) + "," +
                       csvField(decision->a) + "," + csvField(decision->b) + ",,,,,,," +
                       csvField(decisionWord(decision->decision)) + "," + csvField(decision->note) +
                       ",not found in this run" + (run.pastFolders.empty() ? "" : ",") + ",,\r\n");
    writeGroupsCsv(run, out);
}

// Writes pairs not decided not copied, then each group with its members and near members, then the
// pairs decided not copied, then decisions on no pair. Paths, past labels and decision text go
// through terminalSafe before being printed.
void writeSimilarTable(const SimilarRun& run, ReportStream* out) {
    const std::vector<SubmissionEvidence>& cohort = *run.cohort;
    auto writePair = [&](const PairMatch& pair) {
        const uint32_t group = pairGroup(run, pair);
        char head[64];
        // "place " keeps the columns of "places".
        size_t places = placesShared(pair);
        // Fixed widths keep columns aligned: score 0.83 in group 2 with 3 places gives "0.83
        // group 2    3 places  ", and "place " is padded to the width of "places".
        snprintf(head, sizeof head, "%s  group %-3s %2zu %-6s  ", scoreText(pair.score).c_str(),
                 group > 0 ? std::to_string(group).c_str() : "-", places, nounFor(places, "place", "places"));
        const std::string same = samenessWords(pair.identical, pair.byteIdentical);
        std::string past;
        for (uint32_t side : {pair.a, pair.b})
            if (pastFolderOf(run, side) != nullptr)
                past += std::string("  [") + (side == pair.a ? "a, " : "b, ") + pastLabel(run, side) + "]";
        out->write(head + terminalSafe(decodedPath(cohort[pair.a].path)) + "  ~  " +
                   terminalSafe(decodedPath(cohort[pair.b].path)) + (same.empty() ? "" : "  (" + same + ")") +
                   terminalSafe(past) + "\n");
        if (const PairDecision* decision = decisionOn(run.decided, pair))
            out->write("      decided " + terminalSafe(decisionText(*decision, pair.score)) + "\n");
    };
    const std::vector<size_t> order = pairsInReportOrder(run);
    size_t shown = 0;
    // Report order puts every pair decided not copied last, so this loop stops at the first of
    // them, and shown carries the position on to the later loop.
    for (; shown < order.size() && !decidedNotCopied(run, run.similarity->pairs[order[shown]]); ++shown)
        writePair(run.similarity->pairs[order[shown]]);
    for (size_t g = 0; g < run.similarity->groups.size(); ++g) {
        const Group& group = run.similarity->groups[g];
        out->write("group " + std::to_string(g + 1) + ": " +
                   counted(group.members.size(), "submission", "submissions") + ", " +
                   (group.byteIdentical || group.identical
                        ? samenessWords(group.identical, group.byteIdentical) + ", "
                        : std::string()) +
                   counted(group.pairs, "pair", "pairs") + " scoring " +
                   scoreText(group.lowest) + " to " + scoreText(group.highest) + "\n");
        for (uint32_t member : group.members) {
            const std::string past = pastLabel(run, member);
            // Only members that joined by score get the "as one author" note; joinedScore returns
            // -1 for the rest.
            const double score = joinedScore(group, member);
            const std::string joined =
                score >= 0 ? "  (joined: " + scoreText(score) + " against the group as one author)" : "";
            out->write("    " + terminalSafe(decodedPath(cohort[member].path)) +
                       (past.empty() ? "" : "  [" + terminalSafe(past) + "]") + joined + "\n");
        }
        for (const GroupCandidate& near : group.near) {
            const std::string past = pastLabel(run, near.submission);
            out->write("  near: " + terminalSafe(decodedPath(cohort[near.submission].path)) +
                       (past.empty() ? "" : "  [" + terminalSafe(past) + "]") + "  (" + scoreText(near.score) +
                       " against the group as one author)\n");
        }
    }
    // The pairs decided not copied, then the decisions on no pair shown.
    if (shown < order.size()) out->write("decided not copied, in no group:\n");
    for (; shown < order.size(); ++shown) writePair(run.similarity->pairs[order[shown]]);
    if (run.decided == nullptr) return;
    // Each is listed with its line in the decisions file, since it matches no pair to show.
    const std::vector<const PairDecision*> notFound = decisionsNotFound(*run.decided, *run.similarity);
    if (!notFound.empty()) out->write("decisions on pairs not found in this run:\n");
    for (const PairDecision* decision : notFound)
        out->write("    " + terminalSafe(decision->a) + "  ~  " + terminalSafe(decision->b) + "  decided " +
                   terminalSafe(decisionText(*decision, -1)) + " (line " + std::to_string(decision->line) +
                   " of the decisions)\n");
}

// Counts current and earlier-year submissions, pairs at or over the minimum score, any cut by
// --top, groups, pairs met in the index, and, with decisions given, how many pairs were decided
// and how many decisions found no pair.
std::string similarSummary(const SimilarRun& run) {
    const Similarity& similarity = *run.similarity;
    // Pairs over the minimum that are not among those kept are counted as cut by --top.
    size_t past = similarity.pairsOverMinimum - similarity.pairs.size();
    // Submissions before firstPast are current: a cohort of 50 with firstPast 42 gives 42 current
    // and 8 earlier, and a firstPast beyond the cohort makes all of them current.
    const size_t current = std::min<size_t>(run.cohort->size(), run.firstPast);
    const size_t earlier = run.cohort->size() - current;
    // The earlier-year count is shown whenever past folders were given, even when it is zero.
    std::string text = countText(current) + " " + nounFor(current, "submission", "submissions") +
                       (earlier > 0 || !run.pastFolders.empty()
                            ? " and " + countText(earlier) + " of earlier years"
                            : std::string()) +
                       ": " +
                       countText(similarity.pairsOverMinimum) + " " +
                       nounFor(similarity.pairsOverMinimum, "pair", "pairs") + " scoring " +
                       scoreText(run.options.minScore) + " or more";
    if (past > 0) text += " (" + countText(past) + " past --top, not shown)";
    text += ", " + countText(similarity.groups.size()) + " " +
            nounFor(similarity.groups.size(), "group", "groups") + "; " +
            countText(similarity.pairsScored) + " " + nounFor(similarity.pairsScored, "pair", "pairs") +
            " met in the index";
    // decided counts this run's pairs carrying any decision, and apart counts those among them
    // decided not copied.
    if (run.decided != nullptr) {
        size_t decided = 0, apart = 0;
        for (const PairMatch& pair : similarity.pairs) {
            decided += decisionOn(run.decided, pair) != nullptr;
            apart += decidedNotCopied(run, pair);
        }
        const size_t notFound = decisionsNotFound(*run.decided, similarity).size();
        text += "; " + countText(decided) + " decided (" + countText(apart) + " not copied)";
        if (notFound > 0)
            text += ", " + counted(notFound, "decision", "decisions") + " on pairs not found";
    }
    return text;
}
