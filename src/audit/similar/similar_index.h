// Finding the pairs of a cohort that share rare evidence, without ever
// looking at every pair: fingerprints are indexed by key, those that many
// submissions share are set aside, and only submissions that meet in the
// index are scored.
//
// The score weighs what a pair shares by how few of the cohort have it.
// Sharing something that `sharedBy` submissions of N have would happen to
// an honest pair about once in (N - 1) / (sharedBy - 1): its evidence is
// the logarithm of that. Places are written independently by honest
// examinees, so the evidence of the places adds up; within a place only
// its strongest item counts (the whole answer, or a part of it); a place
// both wrote in that shares nothing counts against. The pair is weighed
// as a copy of all places and as a copy of some, where a place that shares
// nothing counts only a little against, and takes the stronger. Names are
// the person's: what code shared word for word adds to the same code with
// names set aside counts once per pair, with the names. A pair
// scores 0.5 where its evidence equals the logarithm of the number of
// pairs in the cohort: the point where about one honest pair of the whole
// cohort would reach it by chance.
//
// A crowd: two or more submissions that wrote the same code in every
// place (the same tokens: spacing and comments aside, see sameCode),
// no more than the rest of the cohort (a larger one is the honest
// majority who all wrote the one obvious answer), and more than those who
// wrote the same answers in code of their own, names and order aside (else
// it is a popular answer, written alike by the few who chose the usual
// names); in any cohort of three or fewer whatever its size (rarity
// cannot be told there). However many
// share it, nothing honest explains it: every pair of a crowd scores
// kCrowdScore at least (each what the crowd's first pair scores), and
// the crowd is a group, of two members too, with all its members even
// where top leaves some of its pairs out.
// Submissions that wrote nothing of their own are never a crowd, nor
// those whose answers hold fewer than kLeastCrowdStatements statements in
// all (simple declarations aside): an answer of a line or two in each
// place is one that many write alike, scored as any other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "audit/similar/similar_evidence.h"
#include "platform/large_blocks.h"

struct SimilarOptions {
    double minScore = 0.5;  ///< pairs below it are not reported
    size_t top = 1000;      ///< at most this many pairs are kept, the highest
    /// A fingerprint that more submissions share is not indexed: it never
    /// brings a pair together, though a whole answer still counts once a
    /// pair has met. 0: 16.
    uint32_t mostSharers = 0;
    int jobs = 1;  ///< threads that index and score (the result is the same for any number)
    /// What the index, the scoring and the pairs' details may hold beyond
    /// the cohort's evidence and counts, in bytes; 0: no limit.
    uint64_t memory = 0;
    /// Pairs (by cohort index, the smaller first; ascending) the staff
    /// decided were not copied: reported, but joining no group.
    std::vector<std::pair<uint32_t, uint32_t>> setApart;
    /// The submissions from this index on are earlier years' (--past):
    /// counted for rarity, but a pair of two of them is neither scored
    /// nor reported.
    uint32_t firstPast = UINT32_MAX;
};

// The least score of a pair of a crowd.
constexpr double kCrowdScore = 0.99;
// The largest cohort in which any crowd is one, whatever its size.
constexpr size_t kTooFewToTell = 3;
// The fewest statements, in all places together, of a crowd's answers.
constexpr uint32_t kLeastCrowdStatements = 5;

// The evidence, in natural logarithm units, of an item that sharedBy of
// cohort submissions have: log((cohort - 1) / (sharedBy - 1)); 0 where one
// alone has it or all do.
double rarityEvidence(uint32_t sharedBy, size_t cohort);

// A fingerprint both submissions of a pair have.
struct SharedPrint {
    EvidenceKind kind;
    int aFirst, aLast;  ///< its lines in the first submission's file
    int bFirst, bLast;
    uint32_t sharedBy;
    double evidence;    ///< what it says on its own
    uint64_t key;       ///< the fingerprint's: who else has it (FragmentHolders)
};

// What a pair shares in one place.
struct PlaceMatch {
    int32_t place;     ///< a marked place (from 0), kFixedTextPlace, kNamesPlace or kAnswerPairsPlace
    double evidence;   ///< of its strongest item, as the pair's evidence counts it
    double strength;   ///< evidence over the cohort's threshold, at most 1
    std::vector<SharedPrint> prints;  ///< by the first submission's lines
};

struct PairMatch {
    uint32_t a, b;   ///< indexes into the cohort, a < b
    double score;    ///< in [0, 1]
    double evidence; ///< of all places together
    int unmatchedPlaces = 0;  ///< places both wrote in that share nothing: evidence against
    bool identical = false;      ///< the same code in every place (sameCode)
    bool byteIdentical = false;  ///< the same bytes, the whole file
    std::vector<PlaceMatch> places;  ///< strongest first
};

// A submission weighed against a group as one author.
struct GroupCandidate {
    uint32_t submission;
    double score;     ///< of its evidence against the group as one author
    double evidence;  ///< that evidence, in natural logarithm units (as PairMatch::evidence)
};

// Three or more submissions joined by pairs over the minimum score, or a
// crowd of two; then grown by the submissions whose evidence against the
// group, weighed as one author, reaches the minimum score.
//
// Several who share rare content are one source, not several independent
// writers: an answer that the group's members and one other alone hold is
// shared by two authors, however many members hold it. So a ring whose
// last member took part of the ring's answers, each of which its members
// make look common, is found whole.
struct Group {
    std::vector<uint32_t> members;  ///< ascending
    double lowest, highest;         ///< the scores of the pairs among them
    size_t pairs;                   ///< pairs among them reported (a crowd's: within top)
    bool identical = false;         ///< all members one crowd
    bool byteIdentical = false;     ///< all members the same bytes
    /// Members (also in members) joined by their evidence against the
    /// group, not by pairs; in the order they joined.
    std::vector<GroupCandidate> joined;
    /// Below the minimum score against the group, but with more evidence
    /// than about one submission of the cohort would reach against it by
    /// chance; highest first. In no group.
    std::vector<GroupCandidate> near;
};

// The scores of the pairs that met in the index, counted in this many
// bins of equal width (see Similarity::scoreCounts).
constexpr size_t kScoreBins = 20;

// The bin of a score in [0, 1]: a score of 1 in the last.
size_t scoreBin(double score);

struct Similarity {
    std::vector<PairMatch> pairs;  ///< over the minimum score, highest first, at most top
    std::vector<Group> groups;     ///< largest first
    size_t pairsOverMinimum = 0;   ///< also those past top
    size_t pairsScored = 0;        ///< pairs that met in the index
    /// Those pairs by score, reported or not (scoreBin): what honest pairs
    /// reach against what the reported ones do.
    std::array<size_t, kScoreBins> scoreCounts{};
    double threshold = 0;          ///< the evidence that scores 0.5
    size_t crowds = 0;             ///< crowds found, reported or past top
    /// The index, the scoring or the pairs' details did not fit in
    /// SimilarOptions::memory: nothing else here holds.
    bool outOfMemory = false;
};

// How many submissions of a cohort have each fingerprint: fed each
// submission's evidence as it comes (a key is once in a submission's
// prints). A table of open addressing kept at most half full, slots
// chosen by scatteredKey.
class SharerCounts {
public:
    SharerCounts();
    void add(const SubmissionEvidence& evidence);
    // The submissions added that have key; 0 for none.
    uint32_t count(uint64_t key) const;
    // What it holds, for the memory account.
    uint64_t bytes() const;

private:
    static constexpr size_t kFirstSize = 1024;
    void add(uint64_t key);
    // The key's slot, or the empty slot where it would go.
    size_t slotOf(uint64_t key) const;
    void grow();

    ZeroedArray<uint64_t> keys_;
    ZeroedArray<uint32_t> counts_;  ///< 0: an empty slot
    size_t used_ = 0;
};

// Indexes the cohort (setting each fingerprint's sharedBy from counts, which
// must hold every submission of the cohort) and finds its pairs. Memory:
// the index of the rare fingerprints, a pair's worth of scratch for each
// pair that meets one submission, and the pairs kept; never a table of all
// pairs. The index and the scratch are counted before they are made, the
// pairs' details and the growing of groups (each group's candidates and
// what they share with it) as they are made, against options.memory:
// where they do not fit, outOfMemory is set, nothing more is made and
// nothing else is kept (no pair, no group).
Similarity findSimilar(std::vector<SubmissionEvidence>* cohort, const SharerCounts& counts,
                       const SimilarOptions& options);
// The same, counting the cohort first.
Similarity findSimilar(std::vector<SubmissionEvidence>* cohort, const SimilarOptions& options);

// The crowd of each submission of a cohort: the index of its first member,
// or kNoCrowd.
constexpr uint32_t kNoCrowd = UINT32_MAX;
// counts: of the whole cohort (see findSimilar).
std::vector<uint32_t> crowdsOf(const std::vector<SubmissionEvidence>& cohort, const SharerCounts& counts);

// The evidence that scores 0.5 in a cohort of this size with this many
// marked places: the logarithm of its number of pairs, and a little more
// for each place an honest pair may happen to share.
double evidenceThreshold(size_t cohort, int places);

// A pair's evidence as a score in [0, 1]: 0.5 at the threshold, rising
// towards 1 as the chance that honest work explains it falls.
double scoreOfEvidence(double evidence, double threshold);
