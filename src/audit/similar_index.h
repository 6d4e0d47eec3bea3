// Finding the pairs of a cohort that share rare evidence, without ever
// looking at every pair: fingerprints are indexed by key, those that many
// submissions share are set aside, and only submissions that meet in the
// index are scored. Scores weigh each shared fingerprint by how few of
// the cohort have it, place by place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audit/similar_evidence.h"

struct SimilarOptions {
    double minScore = 0.5;  ///< pairs below it are not reported
    size_t top = 1000;      ///< at most this many pairs are kept, the highest
    /// A fingerprint that more submissions share is no evidence of copying
    /// (the textbook answer, a popular variant) and is not indexed.
    uint32_t mostSharers = 16;
};

// The weight of a fingerprint that `sharers` submissions have: 1 for one
// that two share (or one alone has), falling as the square of 2 / sharers.
double rarityWeight(uint32_t sharers);

// A fingerprint both submissions of a pair have.
struct SharedPrint {
    EvidenceKind kind;
    int aFirst, aLast;  ///< its lines in the first submission's file
    int bFirst, bLast;
    uint32_t sharedBy;
    double weight;      ///< its kind's weight times its rarity's
};

// What a pair shares in one place.
struct PlaceMatch {
    int32_t place;            ///< a marked place (from 0), kFixedTextPlace or kNamesPlace
    double strength;          ///< in [0, 1]: how much of it is shared, and how rare
    double shared;            ///< the weight shared
    std::vector<SharedPrint> prints;  ///< by the first submission's lines
};

struct PairMatch {
    uint32_t a, b;  ///< indexes into the cohort, a < b
    double score;   ///< in [0, 1]
    std::vector<PlaceMatch> places;  ///< strongest first
};

// Three or more submissions whose every member is paired with another of
// them over the minimum score.
struct Group {
    std::vector<uint32_t> members;  ///< ascending
    double lowest, highest;         ///< the scores of the pairs among them
    size_t pairs;                   ///< pairs among them reported
};

struct Similarity {
    std::vector<PairMatch> pairs;  ///< over the minimum score, highest first, at most top
    std::vector<Group> groups;     ///< largest first
    size_t pairsOverMinimum = 0;   ///< also those past top
    size_t pairsScored = 0;        ///< pairs that met in the index
};

// Indexes the cohort (setting each fingerprint's sharedBy) and finds its
// pairs. Memory: the index, a pair's worth of scratch for each pair that
// meets one submission, and the pairs kept; never a table of all pairs.
Similarity findSimilar(std::vector<SubmissionEvidence>* cohort, const SimilarOptions& options);

// The score of one pair from what it shares, place by place: each place's
// strength is capped, and the places combine as independent evidence.
double pairScore(const std::vector<PlaceMatch>& places);
