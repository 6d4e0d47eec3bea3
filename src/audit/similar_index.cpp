#include "audit/similar_index.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <numeric>
#include <queue>

namespace {

// The weight shared in one place at which its strength is half its share:
// a change to the fixed text that two made alike needs less company.
constexpr double kConvincingWeight = 4.0;
constexpr double kConvincingFixedText = 2.0;
// The most one place can say on its own: one copied place never decides a
// pair; names and constants alone say little.
constexpr double kMostOfACodePlace = 0.8;
constexpr double kMostOfFixedText = 0.9;
constexpr double kMostOfNames = 0.25;

double placeCap(int32_t place) {
    if (place == kNamesPlace) return kMostOfNames;
    if (place == kFixedTextPlace) return kMostOfFixedText;
    return kMostOfACodePlace;
}

struct Entry {
    uint64_t key;
    uint32_t submission;
    uint32_t print;
};

// A submission's total weight in each place, sorted by place.
using PlaceTotals = std::vector<std::pair<int32_t, double>>;

double totalIn(const PlaceTotals& totals, int32_t place) {
    auto found = std::lower_bound(totals.begin(), totals.end(), std::make_pair(place, -1.0));
    return found != totals.end() && found->first == place ? found->second : 0.0;
}

double printWeight(const Fingerprint& print) {
    return evidenceKindWeight(print.kind) * rarityWeight(print.sharedBy);
}

// Whether a kind of evidence survives renaming: only those make up how
// much of a place's evidence a pair shares, so that a renamed copy is as
// complete as one word for word (which shares more besides).
bool survivesRenaming(EvidenceKind kind) { return kind != EvidenceKind::kStatement; }

// How strong what a pair shares in a place is: the share of the smaller
// side's evidence it makes up, tempered by how much there is of it.
// robust is the part of shared that survives renaming, which the totals
// count.
double strengthOf(int32_t place, double shared, double robust, double totalA, double totalB) {
    double smaller = std::min(totalA, totalB);
    if (shared <= 0 || smaller <= 0) return 0;
    double share = std::min(1.0, robust / smaller);
    double convincing = place == kFixedTextPlace ? kConvincingFixedText : kConvincingWeight;
    return share * shared / (shared + convincing);
}

struct Contribution {
    uint32_t other;
    int32_t place;
    double weight;
    bool robust;  ///< survives renaming
};

struct KeptPair {
    double score;
    uint32_t a, b;
    bool operator>(const KeptPair& other) const {
        if (score != other.score) return score > other.score;
        return std::tie(a, b) < std::tie(other.a, other.b);
    }
};

// The fingerprints a kept pair shares, place by place.
std::vector<PlaceMatch> sharedPlaces(const SubmissionEvidence& a, const SubmissionEvidence& b,
                                     const PlaceTotals& totalsA, const PlaceTotals& totalsB,
                                     uint32_t mostSharers) {
    std::map<int32_t, PlaceMatch> byPlace;
    std::map<int32_t, double> robust;
    size_t i = 0, j = 0;
    while (i < a.prints.size() && j < b.prints.size()) {
        const Fingerprint& x = a.prints[i];
        const Fingerprint& y = b.prints[j];
        if (x.key < y.key) {
            ++i;
        } else if (y.key < x.key) {
            ++j;
        } else {
            if (x.sharedBy >= 2 && x.sharedBy <= mostSharers) {
                PlaceMatch& match = byPlace[x.place];
                match.place = x.place;
                double weight = printWeight(x);
                match.shared += weight;
                if (survivesRenaming(x.kind)) robust[x.place] += weight;
                match.prints.push_back({x.kind, x.firstLine, x.lastLine, y.firstLine, y.lastLine,
                                        x.sharedBy, weight});
            }
            ++i;
            ++j;
        }
    }
    std::vector<PlaceMatch> places;
    for (auto& entry : byPlace) {
        PlaceMatch& match = entry.second;
        match.strength = strengthOf(match.place, match.shared, robust[match.place], totalIn(totalsA, match.place),
                                    totalIn(totalsB, match.place));
        std::sort(match.prints.begin(), match.prints.end(),
                  [](const SharedPrint& p, const SharedPrint& q) {
                      return std::tie(p.aFirst, p.aLast, p.bFirst) < std::tie(q.aFirst, q.aLast, q.bFirst);
                  });
        places.push_back(std::move(match));
    }
    std::stable_sort(places.begin(), places.end(), [](const PlaceMatch& p, const PlaceMatch& q) {
        return p.strength > q.strength;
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

double rarityWeight(uint32_t sharers) {
    if (sharers <= 2) return 1.0;
    double ratio = 2.0 / sharers;
    return ratio * ratio;
}

double pairScore(const std::vector<PlaceMatch>& places) {
    double unexplained = 1.0;
    for (const PlaceMatch& place : places)
        unexplained *= 1.0 - placeCap(place.place) * std::min(1.0, std::max(0.0, place.strength));
    return 1.0 - unexplained;
}

Similarity findSimilar(std::vector<SubmissionEvidence>* cohortPointer, const SimilarOptions& options) {
    std::vector<SubmissionEvidence>& cohort = *cohortPointer;
    assert(cohort.size() < UINT32_MAX);
    // The index: every fingerprint by key; a run of one key is the
    // submissions that share it.
    std::vector<Entry> entries;
    size_t count = 0;
    for (const SubmissionEvidence& evidence : cohort) count += evidence.prints.size();
    entries.reserve(count);
    for (uint32_t s = 0; s < cohort.size(); ++s)
        for (uint32_t p = 0; p < cohort[s].prints.size(); ++p)
            entries.push_back({cohort[s].prints[p].key, s, p});
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return x.key != y.key ? x.key < y.key : x.submission < y.submission;
    });
    // Where each rare fingerprint's run begins; UINT32_MAX for the others.
    std::vector<std::vector<uint32_t>> runStart(cohort.size());
    for (uint32_t s = 0; s < cohort.size(); ++s) runStart[s].assign(cohort[s].prints.size(), UINT32_MAX);
    for (size_t begin = 0; begin < entries.size();) {
        size_t end = begin;
        while (end < entries.size() && entries[end].key == entries[begin].key) ++end;
        const uint32_t sharers = static_cast<uint32_t>(end - begin);
        for (size_t k = begin; k < end; ++k) {
            cohort[entries[k].submission].prints[entries[k].print].sharedBy = sharers;
            if (sharers >= 2 && sharers <= options.mostSharers)
                runStart[entries[k].submission][entries[k].print] = static_cast<uint32_t>(begin);
        }
        begin = end;
    }
    // Each submission's evidence, place by place.
    std::vector<PlaceTotals> totals(cohort.size());
    for (uint32_t s = 0; s < cohort.size(); ++s) {
        std::map<int32_t, double> byPlace;
        for (const Fingerprint& print : cohort[s].prints)
            if (survivesRenaming(print.kind)) byPlace[print.place] += printWeight(print);
        totals[s].assign(byPlace.begin(), byPlace.end());
    }
    Similarity similarity;
    std::priority_queue<KeptPair, std::vector<KeptPair>, std::greater<KeptPair>> kept;
    std::vector<Contribution> contributions;
    for (uint32_t a = 0; a < cohort.size(); ++a) {
        contributions.clear();
        const std::vector<Fingerprint>& prints = cohort[a].prints;
        for (size_t p = 0; p < prints.size(); ++p) {
            uint32_t begin = runStart[a][p];
            if (begin == UINT32_MAX) continue;
            double weight = printWeight(prints[p]);
            for (size_t k = begin; k < entries.size() && entries[k].key == prints[p].key; ++k)
                if (entries[k].submission > a)
                    contributions.push_back({entries[k].submission, prints[p].place, weight,
                                             survivesRenaming(prints[p].kind)});
        }
        // Stable: each pair's weights are added in the order sharedPlaces
        // adds them, so that both give the same score to the last bit.
        std::stable_sort(contributions.begin(), contributions.end(),
                  [](const Contribution& x, const Contribution& y) {
                      return x.other != y.other ? x.other < y.other : x.place < y.place;
                  });
        for (size_t i = 0; i < contributions.size();) {
            const uint32_t b = contributions[i].other;
            double unexplained = 1.0;
            while (i < contributions.size() && contributions[i].other == b) {
                const int32_t place = contributions[i].place;
                double shared = 0, robust = 0;
                for (; i < contributions.size() && contributions[i].other == b &&
                       contributions[i].place == place;
                     ++i) {
                    shared += contributions[i].weight;
                    if (contributions[i].robust) robust += contributions[i].weight;
                }
                double strength =
                    strengthOf(place, shared, robust, totalIn(totals[a], place), totalIn(totals[b], place));
                unexplained *= 1.0 - placeCap(place) * strength;
            }
            ++similarity.pairsScored;
            double score = 1.0 - unexplained;
            if (score < options.minScore) continue;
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
        match.places = sharedPlaces(cohort[pair.a], cohort[pair.b], totals[pair.a], totals[pair.b],
                                    options.mostSharers);
        match.score = pairScore(match.places);
        similarity.pairs.push_back(std::move(match));
    }
    std::sort(similarity.pairs.begin(), similarity.pairs.end(), [](const PairMatch& x, const PairMatch& y) {
        if (x.score != y.score) return x.score > y.score;
        return std::tie(x.a, x.b) < std::tie(y.a, y.b);
    });
    similarity.groups = groupsOf(similarity.pairs);
    return similarity;
}
