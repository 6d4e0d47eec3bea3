#include "audit/similar_index.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>
#include <numeric>
#include <queue>

namespace {

// A fingerprint more submissions share is not indexed.
constexpr uint32_t kMostSharers = 16;

// What a part of a place (a statement, a run of code) says next to the
// whole answer: a part is more easily written alike.
constexpr double kPartOfAPlace = 0.7;
// A change to the fixed text that no more than three made: honest
// examinees never make one alike, so that its rarity among the few who
// changed anything understates it.
constexpr double kFixedTextFactor = 2.0;
constexpr uint32_t kFewSharers = 3;
// So with a whole answer that few wrote: the longer, the less likely
// honest work made it twice. Each statement adds this, up to the most.
constexpr double kFewSharersPerStatement = 0.3;
constexpr double kFewSharersMost = 3.0;
// A place both wrote in, each otherwise: a copier would most often have
// copied it. Honest pairs differ in most places, so that what they happen
// to share in a few is weighed against all they do not. (Its value ranked
// the copies of bench/similar_bench's cohorts best among -0.6 to -4.)
constexpr double kMismatchEvidence = -2.5;
// Names and constants: habits are shared more than chance says.
constexpr double kNamesFactor = 0.3;
// The evidence over the threshold that moves a score from 0.5 to 0.73.
constexpr double kScoreWidth = 2.0;

struct Entry {
    uint64_t key;
    uint32_t submission;
    uint32_t print;
};

// How a fingerprint's evidence counts in its place.
enum class Role {
    kWhole,        ///< compared directly once a pair has met, however many share it
    kIdentical,    ///< the whole answer word for word: rarer still
    kPart,
    kFixedText,
    kName,
    kMeetingOnly,  ///< brings a pair together, says nothing of its own
};

Role roleOf(EvidenceKind kind) {
    switch (kind) {
    case EvidenceKind::kWholeAnswer: return Role::kWhole;
    case EvidenceKind::kWholeAnswerWords: return Role::kIdentical;
    case EvidenceKind::kFixedText: return Role::kFixedText;
    case EvidenceKind::kName: return Role::kName;
    case EvidenceKind::kAnswerPair: return Role::kMeetingOnly;
    default: return Role::kPart;
    }
}

double factorOf(Role role, uint32_t sharedBy) {
    switch (role) {
    case Role::kWhole:
    case Role::kIdentical: return 1.0;
    case Role::kPart: return kPartOfAPlace;
    case Role::kFixedText: return sharedBy <= kFewSharers ? kFixedTextFactor : 1.0;
    case Role::kName: return kNamesFactor;
    case Role::kMeetingOnly: return 0.0;
    }
    return 0.0;
}

// A submission's whole answers, by place.
struct WholeAnswerKey {
    int32_t place;
    uint64_t key;
    uint32_t sharedBy;
    uint32_t statements;
};

// What sharing a whole answer says.
double wholeAnswerEvidence(uint32_t sharedBy, uint32_t statements, size_t cohort) {
    double evidence = rarityEvidence(sharedBy, cohort);
    if (evidence > 0 && sharedBy <= kFewSharers)
        evidence += std::min(kFewSharersMost, kFewSharersPerStatement * statements);
    return evidence;
}

struct Contribution {
    uint32_t other;
    int32_t place;
    double evidence;  ///< with its role's factor
};

struct KeptPair {
    double score;
    uint32_t a, b;
    bool operator>(const KeptPair& other) const {
        if (score != other.score) return score > other.score;
        return std::tie(a, b) < std::tie(other.a, other.b);
    }
};

// Sums the places' evidence: each place its strongest item.
class EvidenceSum {
public:
    void add(int32_t place, double evidence) {
        for (auto& entry : places_)
            if (entry.first == place) {
                entry.second = std::max(entry.second, evidence);
                return;
            }
        places_.push_back({place, evidence});
    }
    bool has(int32_t place) const {
        for (const auto& entry : places_)
            if (entry.first == place && entry.second > 0) return true;
        return false;
    }
    double total() const {
        double sum = 0;
        for (const auto& entry : places_) sum += entry.second;
        return sum;
    }
    void clear() { places_.clear(); }

private:
    std::vector<std::pair<int32_t, double>> places_;
};

// The whole answers both have, added to sum; returns the places both
// wrote in where they share nothing, whole or part (sum holds the parts).
int addWholeAnswers(const std::vector<WholeAnswerKey>& a, const std::vector<WholeAnswerKey>& b,
                    size_t cohort, EvidenceSum* sum) {
    int unmatched = 0;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].place < b[j].place) {
            ++i;
        } else if (b[j].place < a[i].place) {
            ++j;
        } else {
            if (a[i].key == b[j].key)
                sum->add(a[i].place, wholeAnswerEvidence(a[i].sharedBy, a[i].statements, cohort));
            else if (!sum->has(a[i].place))
                ++unmatched;
            ++i;
            ++j;
        }
    }
    return unmatched;
}

// The fingerprints a kept pair shares, place by place, as the score counts
// them: whole answers however many share them, other items only where
// they are rare enough to be indexed.
std::vector<PlaceMatch> sharedPlaces(const SubmissionEvidence& a, const SubmissionEvidence& b,
                                     size_t cohort, uint32_t mostSharers, double threshold) {
    std::map<int32_t, PlaceMatch> byPlace;
    size_t i = 0, j = 0;
    while (i < a.prints.size() && j < b.prints.size()) {
        const Fingerprint& x = a.prints[i];
        const Fingerprint& y = b.prints[j];
        if (x.key < y.key) {
            ++i;
        } else if (y.key < x.key) {
            ++j;
        } else {
            Role role = roleOf(x.kind);
            bool counted = role == Role::kWhole ? x.sharedBy < cohort || cohort <= 2
                                                : x.sharedBy <= mostSharers && role != Role::kMeetingOnly;
            double evidence = role == Role::kWhole || role == Role::kIdentical
                                  ? wholeAnswerEvidence(x.sharedBy, x.statements, cohort)
                                  : factorOf(role, x.sharedBy) * rarityEvidence(x.sharedBy, cohort);
            if (counted && x.sharedBy >= 2) {
                PlaceMatch& match = byPlace[x.place];
                match.place = x.place;
                match.evidence = std::max(match.evidence, evidence);
                match.prints.push_back({x.kind, x.firstLine, x.lastLine, y.firstLine, y.lastLine,
                                        x.sharedBy, evidence});
            }
            ++i;
            ++j;
        }
    }
    std::vector<PlaceMatch> places;
    for (auto& entry : byPlace) {
        PlaceMatch& match = entry.second;
        match.strength = threshold > 0 ? std::min(1.0, match.evidence / threshold) : 1.0;
        std::sort(match.prints.begin(), match.prints.end(),
                  [](const SharedPrint& p, const SharedPrint& q) {
                      return std::tie(p.aFirst, p.aLast, p.bFirst) < std::tie(q.aFirst, q.aLast, q.bFirst);
                  });
        places.push_back(std::move(match));
    }
    std::stable_sort(places.begin(), places.end(), [](const PlaceMatch& p, const PlaceMatch& q) {
        return p.evidence > q.evidence;
    });
    return places;
}

struct UnionFind {
    explicit UnionFind(size_t size) : parent(size) { std::iota(parent.begin(), parent.end(), 0u); }
    uint32_t find(uint32_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    }
    void join(uint32_t x, uint32_t y) {
        x = find(x);
        y = find(y);
        if (x != y) parent[std::max(x, y)] = std::min(x, y);
    }
    std::vector<uint32_t> parent;
};

std::vector<Group> groupsOf(const std::vector<PairMatch>& pairs) {
    std::vector<uint32_t> members;
    for (const PairMatch& pair : pairs) {
        members.push_back(pair.a);
        members.push_back(pair.b);
    }
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    auto indexOf = [&](uint32_t submission) {
        return static_cast<uint32_t>(std::lower_bound(members.begin(), members.end(), submission) -
                                     members.begin());
    };
    UnionFind sets(members.size());
    for (const PairMatch& pair : pairs) sets.join(indexOf(pair.a), indexOf(pair.b));
    std::map<uint32_t, Group> byRoot;
    for (size_t i = 0; i < members.size(); ++i)
        byRoot[sets.find(static_cast<uint32_t>(i))].members.push_back(members[i]);
    std::vector<Group> groups;
    for (auto& entry : byRoot) {
        Group& group = entry.second;
        if (group.members.size() < 3) continue;
        group.lowest = 1;
        group.highest = 0;
        group.pairs = 0;
        for (const PairMatch& pair : pairs) {
            if (!std::binary_search(group.members.begin(), group.members.end(), pair.a)) continue;
            group.lowest = std::min(group.lowest, pair.score);
            group.highest = std::max(group.highest, pair.score);
            ++group.pairs;
        }
        groups.push_back(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) {
        return x.members.size() > y.members.size();
    });
    return groups;
}

}  // namespace

double rarityEvidence(uint32_t sharedBy, size_t cohort) {
    if (sharedBy < 2 || cohort < 2 || sharedBy >= cohort) return 0.0;
    return std::log(static_cast<double>(cohort - 1) / static_cast<double>(sharedBy - 1));
}

double evidenceThreshold(size_t cohort, int places) {
    double pairs = static_cast<double>(cohort) * static_cast<double>(cohort > 0 ? cohort - 1 : 0) / 2;
    // An honest pair's evidence in a place averages, as a likelihood
    // ratio, at most 1 + e^kMismatchEvidence: its places together make
    // the threshold higher by the logarithm of that, each.
    return std::log(std::max(pairs, 2.0)) + places * std::log(1.0 + std::exp(kMismatchEvidence));
}

double scoreOfEvidence(double evidence, double threshold) {
    if (evidence <= 0) return 0.0;
    return 1.0 / (1.0 + std::exp(-(evidence - threshold) / kScoreWidth));
}

Similarity findSimilar(std::vector<SubmissionEvidence>* cohortPointer, const SimilarOptions& options) {
    std::vector<SubmissionEvidence>& cohort = *cohortPointer;
    assert(cohort.size() < UINT32_MAX);
    const size_t size = cohort.size();
    const uint32_t mostSharers = options.mostSharers > 0
                                     ? options.mostSharers
                                     : kMostSharers;
    // The index: every fingerprint by key; a run of one key is the
    // submissions that share it.
    std::vector<Entry> entries;
    size_t count = 0;
    for (const SubmissionEvidence& evidence : cohort) count += evidence.prints.size();
    entries.reserve(count);
    for (uint32_t s = 0; s < size; ++s)
        for (uint32_t p = 0; p < cohort[s].prints.size(); ++p)
            entries.push_back({cohort[s].prints[p].key, s, p});
    // By key alone: within a run the order of submissions matters nowhere.
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.key < y.key; });
    // Where each rare fingerprint's run begins, UINT32_MAX for the others:
    // by submission from firstPrint[s], a print each.
    std::vector<size_t> firstPrint(size + 1, 0);
    for (uint32_t s = 0; s < size; ++s) firstPrint[s + 1] = firstPrint[s] + cohort[s].prints.size();
    std::vector<uint32_t> runStart(firstPrint[size], UINT32_MAX);
    for (size_t begin = 0; begin < entries.size();) {
        size_t end = begin;
        while (end < entries.size() && entries[end].key == entries[begin].key) ++end;
        const uint32_t sharers = static_cast<uint32_t>(end - begin);
        for (size_t k = begin; k < end; ++k) {
            cohort[entries[k].submission].prints[entries[k].print].sharedBy = sharers;
            if (sharers >= 2 && sharers <= mostSharers)
                runStart[firstPrint[entries[k].submission] + entries[k].print] = static_cast<uint32_t>(begin);
        }
        begin = end;
    }
    std::vector<std::vector<WholeAnswerKey>> wholes(size);
    for (uint32_t s = 0; s < size; ++s) {
        for (const Fingerprint& print : cohort[s].prints)
            if (print.kind == EvidenceKind::kWholeAnswer) wholes[s].push_back({print.place, print.key, print.sharedBy, print.statements});
        std::sort(wholes[s].begin(), wholes[s].end(),
                  [](const WholeAnswerKey& x, const WholeAnswerKey& y) { return x.place < y.place; });
    }
    Similarity similarity;
    int places = 0;
    for (const SubmissionEvidence& evidence : cohort)
        for (const CodeLine& line : evidence.code) places = std::max(places, line.place + 1);
    similarity.threshold = evidenceThreshold(size, places);
    std::priority_queue<KeptPair, std::vector<KeptPair>, std::greater<KeptPair>> kept;
    std::vector<Contribution> contributions;
    EvidenceSum sum;
    for (uint32_t a = 0; a < size; ++a) {
        contributions.clear();
        const std::vector<Fingerprint>& prints = cohort[a].prints;
        for (size_t p = 0; p < prints.size(); ++p) {
            uint32_t begin = runStart[firstPrint[a] + p];
            if (begin == UINT32_MAX) continue;
            Role role = roleOf(prints[p].kind);
            // Whole answers are compared directly once a pair has met.
            double evidence =
                role == Role::kWhole       ? 0.0
                : role == Role::kIdentical ? wholeAnswerEvidence(prints[p].sharedBy, prints[p].statements, size)
                                           : factorOf(role, prints[p].sharedBy) * rarityEvidence(prints[p].sharedBy, size);
            for (size_t k = begin; k < entries.size() && entries[k].key == prints[p].key; ++k)
                if (entries[k].submission > a)
                    contributions.push_back({entries[k].submission, prints[p].place, evidence});
        }
        std::sort(contributions.begin(), contributions.end(),
                  [](const Contribution& x, const Contribution& y) { return x.other < y.other; });
        for (size_t i = 0; i < contributions.size();) {
            const uint32_t b = contributions[i].other;
            sum.clear();
            for (; i < contributions.size() && contributions[i].other == b; ++i)
                if (contributions[i].evidence > 0) sum.add(contributions[i].place, contributions[i].evidence);
            int unmatched = addWholeAnswers(wholes[a], wholes[b], size, &sum);
            ++similarity.pairsScored;
            double score =
                scoreOfEvidence(sum.total() + unmatched * kMismatchEvidence, similarity.threshold);
            if (score < options.minScore || score <= 0) continue;
            ++similarity.pairsOverMinimum;
            if (options.top == 0) continue;
            KeptPair pair{score, a, b};
            if (kept.size() < options.top) {
                kept.push(pair);
            } else if (pair > kept.top()) {
                kept.pop();
                kept.push(pair);
            }
        }
    }
    while (!kept.empty()) {
        KeptPair pair = kept.top();
        kept.pop();
        PairMatch match;
        match.a = pair.a;
        match.b = pair.b;
        match.places = sharedPlaces(cohort[pair.a], cohort[pair.b], size, mostSharers, similarity.threshold);
        EvidenceSum shared;
        for (const PlaceMatch& place : match.places)
            if (place.evidence > 0) shared.add(place.place, place.evidence);
        match.unmatchedPlaces = 0;
        for (const WholeAnswerKey& mine : wholes[pair.a])
            for (const WholeAnswerKey& theirs : wholes[pair.b])
                if (mine.place == theirs.place && mine.key != theirs.key && !shared.has(mine.place))
                    ++match.unmatchedPlaces;
        match.evidence = shared.total() + match.unmatchedPlaces * kMismatchEvidence;
        match.score = scoreOfEvidence(match.evidence, similarity.threshold);
        similarity.pairs.push_back(std::move(match));
    }
    std::sort(similarity.pairs.begin(), similarity.pairs.end(), [](const PairMatch& x, const PairMatch& y) {
        if (x.score != y.score) return x.score > y.score;
        return std::tie(x.a, x.b) < std::tie(y.a, y.b);
    });
    similarity.groups = groupsOf(similarity.pairs);
    return similarity;
}
