/*
 * Ties staff decisions, which are recorded by shown paths, to pairs of cohort indices.
 * matchDecisions builds the byPair map, whose values index decisions; the other functions read it
 * to find pairs set apart, the decision on a pair, a moved score, and decisions no reported pair
 * matched.
 */
#include "audit/similar/decided_pairs.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "audit/analysis/readable_text.h"
#include "audit/similar/similar_index.h"

namespace {

// Marks a shown path that two or more submissions share, so that a decision naming it is dropped
// rather than pinned on one of them.
constexpr uint32_t kTwoAlike = UINT32_MAX;  ///< a shown path two submissions have

}  // namespace

DecidedPairs matchDecisions(std::vector<PairDecision> decisions, const std::vector<SubmissionEvidence>& cohort) {
    DecidedPairs decided;
    decided.decisions = std::move(decisions);
    std::map<std::string, uint32_t> byPath;
    for (size_t i = 0; i < cohort.size(); ++i) {
        auto inserted = byPath.emplace(readablePath(cohort[i].path), static_cast<uint32_t>(i));
        if (!inserted.second) inserted.first->second = kTwoAlike;
    }
    for (size_t d = 0; d < decided.decisions.size(); ++d) {
        auto a = byPath.find(decided.decisions[d].a);
        auto b = byPath.find(decided.decisions[d].b);
        if (a == byPath.end() || b == byPath.end() || a->second == kTwoAlike || b->second == kTwoAlike) continue;
        // Keys are ordered with the smaller index first, so a decision written as b,a finds the
        // same pair; a later decision on that pair overwrites an earlier one.
        decided.byPair[std::minmax(a->second, b->second)] = d;
    }
    return decided;
}

std::vector<std::pair<uint32_t, uint32_t>> pairsSetApart(const DecidedPairs& decided) {
    std::vector<std::pair<uint32_t, uint32_t>> apart;
    for (const auto& entry : decided.byPair)
        if (decided.decisions[entry.second].decision == Decision::kNotCopied) apart.push_back(entry.first);
    return apart;  // ascending, as the map is
}

const PairDecision* decisionOn(const DecidedPairs* decided, const PairMatch& pair) {
    if (decided == nullptr) return nullptr;
    auto found = decided->byPair.find({pair.a, pair.b});
    return found == decided->byPair.end() ? nullptr : &decided->decisions[found->second];
}

// Example: 0.42 written against 0.4249 now has not moved, while against 0.426 it has; the 1e-9
// keeps a rounding-blurred difference of exactly 0.005 from counting.
bool scoreMoved(const PairDecision& decision, double score) {
    // The score written was within half a hundredth of the score then.
    return decision.hasScore && std::fabs(score - decision.score) > 0.005 + 1e-9;
}

std::vector<const PairDecision*> decisionsNotFound(const DecidedPairs& decided, const Similarity& similarity) {
    std::set<size_t> reported;
    for (const PairMatch& pair : similarity.pairs) {
        auto found = decided.byPair.find({pair.a, pair.b});
        if (found != decided.byPair.end()) reported.insert(found->second);
    }
    std::vector<const PairDecision*> notFound;
    // Decisions that matchDecisions dropped for unknown or shared paths have no byPair entry, so
    // they always land here too.
    for (size_t d = 0; d < decided.decisions.size(); ++d)
        if (reported.count(d) == 0) notFound.push_back(&decided.decisions[d]);
    return notFound;
}
