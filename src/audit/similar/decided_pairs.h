// The staff's decisions matched to this run's submissions and pairs: a
// decision names its pair by the two paths the CSV report showed, in
// either order.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "audit/similar/pair_decisions.h"
#include "audit/similar/similar_evidence.h"

struct PairMatch;
struct Similarity;

struct DecidedPairs {
    std::vector<PairDecision> decisions;
    /// The decision on each pair of submissions both in the cohort, by
    /// their indexes, the smaller first.
    std::map<std::pair<uint32_t, uint32_t>, size_t> byPair;
};

// Matches decisions to the cohort by the paths as the reports show them
// (readablePath). Two submissions that show as one path (bytes that are
// no character, replaced alike) are told apart by no decision: one that
// names them is matched to neither.
DecidedPairs matchDecisions(std::vector<PairDecision> decisions, const std::vector<SubmissionEvidence>& cohort);

// The pairs decided "not copied", ascending: they join no group.
std::vector<std::pair<uint32_t, uint32_t>> pairsSetApart(const DecidedPairs& decided);

// The decision on a pair, or nullptr (also where decided is nullptr).
const PairDecision* decisionOn(const DecidedPairs* decided, const PairMatch& pair);

// Whether a pair's score now differs from the score its decision was
// made on by more than the two decimals that score was written with.
bool scoreMoved(const PairDecision& decision, double score);

// The decisions on no pair reported this run (unmatched to the cohort,
// or on a pair below the minimum score or past --top), in the file's order.
std::vector<const PairDecision*> decisionsNotFound(const DecidedPairs& decided, const Similarity& similarity);
