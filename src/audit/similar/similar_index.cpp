#include "audit/similar/similar_index.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <numeric>
#include <queue>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>

#include "audit/analysis/file_digest.h"
#include "audit/similar/identical_code.h"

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
static_assert(kFewSharersMost / kFewSharersPerStatement <= kMostStatementsCounted,
              "a fingerprint counts the statements that can add to the evidence");
// A place both wrote in that shares nothing, where the pair would have
// copied everything: a copier of whole submissions would most often have
// copied it. Honest pairs differ in most places, so that what they happen
// to share in a few is weighed against all they do not. (Its value ranked
// the copies of bench/similar_bench's cohorts best among -0.6 to -4.)
constexpr double kMismatchEvidence = -2.5;
// The share of a pair's places a partial copier is taken to have copied:
// a student copies the answers they could not write and writes the rest.
// Where the pair copied some places, a place with evidence e counts
// log(1 - q + q e^e), its strongest evidence less log(1/q) for the chance
// that it is a copied place, and a place that shares nothing log(1 - q):
// the places the copier wrote do not average away what they copied.
// (0.3 ranked the copies of bench/similar_bench's cohorts a little better
// than a share near 0, which weighs every pair as a copy of all places.)
constexpr double kCopiedShare = 0.3;

// What a place whose strongest shared item says evidence adds to a pair
// that copied some places.
double partialPlaceEvidence(double evidence) {
    const double q = kCopiedShare;
    // log(1 - q + q e^e), without overflow where e is large.
    if (evidence > 30) return evidence + std::log(q);
    return std::log(1.0 - q + q * std::exp(evidence));
}

// The evidence that scores 0.5 for a pair that copied some places:
// evidenceThreshold's, an honest place's likelihood ratio averaging at
// most 1 - q + q (1 + e^kMismatchEvidence).
double partialThreshold(size_t cohort, int places) {
    return evidenceThreshold(cohort, 0) + places * std::log(1.0 + kCopiedShare * std::exp(kMismatchEvidence));
}

// Names and constants: habits are shared more than chance says.
constexpr double kNamesFactor = 0.3;
// The evidence over the threshold that moves a score from 0.5 to 0.73.
constexpr double kScoreWidth = 2.0;

// A rare fingerprint's or meeting's key and a submission that has it.
struct Entry {
    uint64_t key;
    uint32_t submission;
};

// The first entry of key's run in entries (ordered by key), or where it
// would be.
std::vector<Entry>::const_iterator runOf(const std::vector<Entry>& entries, uint64_t key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const Entry& entry, uint64_t other) { return entry.key < other; });
}

// How a fingerprint's evidence counts in its place.
enum class Role {
    kWhole,        ///< compared directly once a pair has met, however many share it
    kIdentical,    ///< the whole answer word for word: compared directly too
    kPart,
    kWordsOfAPart,  ///< a part word for word: its names, counted as names are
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
    case EvidenceKind::kStatement: return Role::kWordsOfAPart;
    default: return Role::kPart;
    }
}

// The place whose evidence a fingerprint shared in place adds to. A
// statement word for word is the same statement with names set aside
// (counted in its place) and the names around it: what a person writes
// everywhere, counted once per pair with the names and constants, and as
// they are (kNamesFactor).
int32_t evidencePlace(EvidenceKind kind, int32_t place) {
    return kind == EvidenceKind::kStatement ? kNamesPlace : place;
}

double factorOf(Role role, uint32_t sharedBy) {
    switch (role) {
    case Role::kWhole:
    case Role::kIdentical: return 1.0;
    case Role::kPart: return kPartOfAPlace;
    case Role::kWordsOfAPart: return kNamesFactor;
    case Role::kFixedText: return sharedBy <= kFewSharers ? kFixedTextFactor : 1.0;
    case Role::kName: return kNamesFactor;
    case Role::kMeetingOnly: return 0.0;
    }
    return 0.0;
}

// A submission's whole answers, by place: names set aside, then word for
// word.
struct WholeAnswerKey {
    uint64_t key;
    int32_t place;
    // Bit fields of one type, which every compiler packs into one word.
    uint32_t sharedBy : 24;
    uint32_t statements : 4;
    uint32_t words : 1;  ///< the answer word for word

    bool before(const WholeAnswerKey& other) const {
        return place != other.place ? place < other.place : words < other.words;
    }
};
static_assert(sizeof(WholeAnswerKey) == 16, "a whole answer's fields pack into 16 bytes");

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
    // The pair's evidence with unmatched places that share nothing, on the
    // scale of threshold (evidenceThreshold): of a copy of all places or
    // of some (partialPlaceEvidence), whichever is the stronger.
    double ofPair(int unmatched, double threshold, double partial) const {
        double some = unmatched * std::log(1.0 - kCopiedShare);
        for (const auto& entry : places_) some += partialPlaceEvidence(entry.second);
        return std::max(total() + unmatched * kMismatchEvidence, some - partial + threshold);
    }
    // At least ofPair, made without a logarithm for each place (a place
    // with evidence e counts at most e read as a partial copy): most pairs
    // that meet are told from it alone to score too little.
    double mostOfPair(int unmatched, double threshold, double partial) const {
        const double sum = total();
        return std::max(sum + unmatched * kMismatchEvidence,
                        sum + unmatched * std::log(1.0 - kCopiedShare) - partial + threshold);
    }
    void clear() { places_.clear(); }
    // What it holds beyond itself, for the memory account.
    uint64_t bytes() const { return sizeof(places_[0]) * places_.capacity(); }

private:
    std::vector<std::pair<int32_t, double>> places_;
};

// The whole answers both have, added to sum; returns the places both
// wrote in where they share nothing, whole or part (sum holds the parts).
// A whole answer word for word is the same answer with names set aside
// and the names it is written in: the answer counts in its place, and what
// the words add to it, the names, counts with the names and constants
// (kNamesFactor), once per pair however many places show them.
template <typename Answers>
int addWholeAnswers(const Answers& a, const Answers& b, size_t cohort, EvidenceSum* sum) {
    int unmatched = 0;
    size_t i = 0, j = 0;
    double answer = 0;  // of the last place's answer, names set aside (before its words)
    while (i < a.size() && j < b.size()) {
        if (a[i].before(b[j])) {
            ++i;
        } else if (b[j].before(a[i])) {
            ++j;
        } else {
            if (!a[i].words) answer = 0;
            if (a[i].key == b[j].key) {
                const double evidence = wholeAnswerEvidence(a[i].sharedBy, a[i].statements, cohort);
                if (a[i].words) {
                    sum->add(kNamesPlace, kNamesFactor * (evidence - answer));
                } else {
                    sum->add(a[i].place, evidence);
                    answer = evidence;
                }
            } else if (!a[i].words && !sum->has(a[i].place)) {
                ++unmatched;
            }
            ++i;
            ++j;
        }
    }
    return unmatched;
}

// The fingerprints a kept pair shares, place by place, as the score counts
// them: whole answers however many share them, other items only where
// they are rare enough to be indexed.
std::vector<Fingerprint> byKey(const std::pmr::vector<Fingerprint>& kept) {
    std::vector<Fingerprint> prints(kept.begin(), kept.end());
    std::sort(prints.begin(), prints.end(),
              [](const Fingerprint& x, const Fingerprint& y) { return x.key < y.key; });
    return prints;
}

std::vector<PlaceMatch> sharedPlaces(const SubmissionEvidence& first, const SubmissionEvidence& second,
                                     size_t cohort, uint32_t mostSharers, double threshold) {
    const std::vector<Fingerprint> a = byKey(first.prints), b = byKey(second.prints);
    std::map<int32_t, PlaceMatch> byPlace;
    std::map<int32_t, double> answers;  ///< the evidence of whole answers shared, by place
    std::map<int32_t, SharedPrint> words;  ///< whole answers shared word for word, by place
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const Fingerprint& x = a[i];
        const Fingerprint& y = b[j];
        if (x.key < y.key) {
            ++i;
        } else if (y.key < x.key) {
            ++j;
        } else {
            Role role = roleOf(x.kind());
            bool whole = role == Role::kWhole || role == Role::kIdentical;
            bool counted = whole ? x.sharedBy < cohort || cohort <= 2
                                                : x.sharedBy <= mostSharers && role != Role::kMeetingOnly;
            double evidence = whole ? wholeAnswerEvidence(x.sharedBy, x.statements, cohort)
                                  : factorOf(role, x.sharedBy) * rarityEvidence(x.sharedBy, cohort);
            if (counted && x.sharedBy >= 2) {
                PlaceMatch& match = byPlace[x.place];
                match.place = x.place;
                // Shown in its place with what it counts there: code word for
                // word adds its names, which count with the names and constants.
                const bool elsewhere = x.kind() == EvidenceKind::kWholeAnswerWords ||
                                       evidencePlace(x.kind(), x.place) != x.place;
                match.prints.push_back({x.kind(), x.firstLine, x.lastLine, y.firstLine, y.lastLine,
                                        x.sharedBy, elsewhere ? 0.0 : evidence, x.key});
                if (x.kind() == EvidenceKind::kWholeAnswerWords) {
                    words[x.place] = match.prints.back();  // its names' part once the answer's is known
                    words[x.place].evidence = evidence;
                } else {
                    if (x.kind() == EvidenceKind::kWholeAnswer) answers[x.place] = evidence;
                    const SharedPrint shown = match.prints.back();
                    PlaceMatch& counts = byPlace[evidencePlace(x.kind(), x.place)];
                    counts.place = evidencePlace(x.kind(), x.place);
                    counts.evidence = std::max(counts.evidence, evidence);
                    // And where it counts, with what it counts there.
                    if (elsewhere) {
                        counts.prints.push_back(shown);
                        counts.prints.back().evidence = evidence;
                    }
                }
            }
            ++i;
            ++j;
        }
    }
    // What an answer word for word adds to the answer: its names
    // (addWholeAnswers), shown with the names and constants as what they
    // count there. One that adds nothing is shown in its place alone.
    for (const auto& entry : words) {
        SharedPrint shown = entry.second;
        shown.evidence = kNamesFactor * (shown.evidence - answers[entry.first]);
        if (!(shown.evidence > 0)) continue;
        PlaceMatch& names = byPlace[kNamesPlace];
        names.place = kNamesPlace;
        names.evidence = std::max(names.evidence, shown.evidence);
        names.prints.push_back(shown);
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

// The pairs that may join a group: those kept but the ones set apart,
// each its two submissions and score alone (what groupsOf reads).
std::vector<PairMatch> pairsThatGroup(const std::vector<PairMatch>& pairs,
                                      const std::vector<std::pair<uint32_t, uint32_t>>& setApart) {
    std::vector<PairMatch> grouping;
    for (const PairMatch& pair : pairs) {
        if (std::binary_search(setApart.begin(), setApart.end(), std::make_pair(pair.a, pair.b))) continue;
        PairMatch bare;
        bare.a = pair.a;
        bare.b = pair.b;
        bare.score = pair.score;
        bare.evidence = pair.evidence;
        grouping.push_back(std::move(bare));
    }
    return grouping;
}

// The groups the kept pairs make: three or more joined, or one crowd; a
// crowd any kept pair is of brings all its members, kept pairs or not,
// each joined to the crowd by a pair of it not set apart.
std::vector<Group> groupsOf(const std::vector<PairMatch>& pairs, const std::vector<SubmissionEvidence>& cohort,
                            const std::vector<uint32_t>& crowdOf,
                            const std::map<uint32_t, std::vector<uint32_t>>& crowds,
                            const std::vector<std::pair<uint32_t, uint32_t>>& setApart) {
    std::vector<uint32_t> members;
    std::vector<uint32_t> crowdsMet;
    for (const PairMatch& pair : pairs) {
        members.push_back(pair.a);
        members.push_back(pair.b);
        for (uint32_t member : {pair.a, pair.b})
            if (crowdOf[member] != kNoCrowd) crowdsMet.push_back(crowdOf[member]);
    }
    std::sort(crowdsMet.begin(), crowdsMet.end());
    crowdsMet.erase(std::unique(crowdsMet.begin(), crowdsMet.end()), crowdsMet.end());
    for (uint32_t crowd : crowdsMet) {
        const std::vector<uint32_t>& all = crowds.at(crowd);
        members.insert(members.end(), all.begin(), all.end());
    }
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    auto indexOf = [&](uint32_t submission) {
        return static_cast<uint32_t>(std::lower_bound(members.begin(), members.end(), submission) -
                                     members.begin());
    };
    UnionFind sets(members.size());
    for (const PairMatch& pair : pairs) sets.join(indexOf(pair.a), indexOf(pair.b));
    auto apart = [&](uint32_t x, uint32_t y) {
        return std::binary_search(setApart.begin(), setApart.end(),
                                  std::make_pair(std::min(x, y), std::max(x, y)));
    };
    for (uint32_t crowd : crowdsMet) {
        const std::vector<uint32_t>& all = crowds.at(crowd);
        for (uint32_t member : all) {
            auto other = std::find_if(all.begin(), all.end(),
                                      [&](uint32_t x) { return x != member && !apart(x, member); });
            if (other != all.end()) sets.join(indexOf(*other), indexOf(member));
        }
    }
    std::map<uint32_t, Group> byRoot;
    for (size_t i = 0; i < members.size(); ++i)
        byRoot[sets.find(static_cast<uint32_t>(i))].members.push_back(members[i]);
    std::vector<Group> groups;
    for (auto& entry : byRoot) {
        Group& group = entry.second;
        const uint32_t crowd = crowdOf[group.members.front()];
        const FileDigest& digest = cohort[group.members.front()].digest;
        group.identical = crowd != kNoCrowd;
        group.byteIdentical = true;
        for (uint32_t member : group.members) {
            group.identical = group.identical && crowdOf[member] == crowd;
            group.byteIdentical = group.byteIdentical && cohort[member].digest.sameAs(digest);
        }
        // A crowd member cut off from its crowd by pairs set apart is alone.
        if (group.members.size() < 3 && !(group.identical && group.members.size() == 2)) continue;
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

// Runs work(job) for each job, the first on this thread, and those no
// thread could be started for after it; the first failure of any is thrown
// once all have ended.
template <typename Work>
void forEachJob(unsigned jobs, const Work& work) {
    // The first failure of any job (memory that cannot be had) is thrown
    // again once every thread has ended: none ends the process.
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto run = [&](unsigned job) {
        try {
            work(job);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    unsigned started = 1;
    try {
        threads.reserve(jobs);
        for (; started < jobs; ++started) threads.emplace_back(run, started);
    } catch (const std::exception&) {
        // Threads that cannot start: their work is done here.
    }
    run(0);
    for (unsigned job = started; job < jobs; ++job) run(job);
    for (std::thread& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

// Every submission's whole answers, by place, in one list.
struct WholeAnswers {
    std::vector<WholeAnswerKey> list;
    std::vector<size_t> first;  ///< where each submission's begin, and the end
    int places = 0;             ///< marked places any submission wrote in

    struct Range {
        const WholeAnswerKey* from;
        const WholeAnswerKey* to;
        const WholeAnswerKey* begin() const { return from; }
        const WholeAnswerKey* end() const { return to; }
        size_t size() const { return static_cast<size_t>(to - from); }
        const WholeAnswerKey& operator[](size_t i) const { return from[i]; }
    };
    Range of(uint32_t s) const { return {list.data() + first[s], list.data() + first[s + 1]}; }
};

// Sets each fingerprint's sharedBy from the counts, the jobs taking the
// submissions in turn: nothing is allocated.
void settleSharers(std::vector<SubmissionEvidence>* cohort, const SharerCounts& counts, unsigned jobs) {
    forEachJob(jobs, [&](unsigned job) {
        for (size_t s = job; s < cohort->size(); s += jobs)
            for (Fingerprint& print : (*cohort)[s].prints) {
                const uint32_t sharers = counts.count(print.key);
                assert(sharers >= 1 && sharers <= kMostInCohort);
                print.sharedBy = sharers & kMostInCohort;
            }
    });
}

// What indexing, finding crowds, scoring with this many jobs, and keeping
// top pairs will take before any pair's details: the index's entries
// (counted exactly: each rare key, each rare meeting, and the all-answers
// keys, whichever are indexed, at most: *entries), the whole answers, the
// crowds' lists and each job's scratch. The fingerprints' sharedBy are
// settled; the jobs count the submissions in turn.
uint64_t indexingBytes(const std::vector<SubmissionEvidence>& cohort, const SharerCounts& counts,
                       uint32_t mostSharers, unsigned jobs, size_t top, uint64_t* mostEntries) {
    struct Tally {
        uint64_t entries = 0, wholes = 0, mostMet = 0;
    };
    std::vector<Tally> tallies(jobs);
    forEachJob(jobs, [&](unsigned job) {
        Tally& tally = tallies[job];
        for (size_t s = job; s < cohort.size(); s += jobs) {
            const SubmissionEvidence& evidence = cohort[s];
            uint64_t met = 0;
            for (const Fingerprint& print : evidence.prints) {
                const uint32_t sharers = print.sharedBy;
                assert(sharers == counts.count(print.key));
                if (sharers >= 2 && sharers <= mostSharers) met += sharers;
                tally.entries += sharers >= 2 && sharers <= mostSharers;
                tally.wholes +=
                    print.kind() == EvidenceKind::kWholeAnswer || print.kind() == EvidenceKind::kWholeAnswerWords;
            }
            for (uint64_t key : evidence.meetings) {
                const uint32_t sharers = counts.count(key);
                if (sharers >= 2 && sharers <= mostSharers) met += sharers;
                tally.entries += sharers >= 2 && sharers <= mostSharers;
            }
            tally.entries += 2 * evidence.hasAllAnswers;
            tally.mostMet = std::max(tally.mostMet, met);
        }
    });
    uint64_t entries = 0, wholes = 0, mostMet = 0;
    for (const Tally& tally : tallies) {
        entries += tally.entries;
        wholes += tally.wholes;
        mostMet = std::max(mostMet, tally.mostMet);
    }
    *mostEntries = entries;
    // A job's contributions for one submission: each submission that meets
    // it in a rare key, and any that share its answers whole.
    const uint64_t scratch = sizeof(Contribution) * (mostMet + 2 * cohort.size()) +
                             sizeof(KeptPair) * 2 * (top + 1);
    // Finding crowds: a candidate, a crowd and a member's place each, and
    // the tokens of two submissions' code at a time.
    const uint64_t crowds = 64 * cohort.size() + 4 * kMostCodeKept;
    // Where each submission's entries go, and how many it took, while the
    // index is made.
    const uint64_t rooms = (sizeof(uint64_t) + sizeof(uint32_t)) * (cohort.size() + 1);
    return sizeof(Entry) * entries + sizeof(WholeAnswerKey) * wholes + sizeof(size_t) * (cohort.size() + 1) +
           rooms + jobs * scratch + crowds;
}

// What a pair's details hold.
uint64_t detailBytes(const PairMatch& match) {
    uint64_t bytes = sizeof(PairMatch) + sizeof(PlaceMatch) * match.places.capacity();
    for (const PlaceMatch& place : match.places) bytes += sizeof(SharedPrint) * place.prints.capacity();
    return bytes;
}

// The index of the rare fingerprints (by key: a run of one key is the
// submissions that share it), and every submission's whole answers.
struct CohortIndex {
    std::vector<Entry> rare;
    WholeAnswers wholes;
};

// Indexes the cohort, its fingerprints' sharedBy settled. The answers of
// all places together are indexed however many share them (all but
// everyone) where sharing them alone would score minScore and 0.5: a ring
// that copied one whole submission is found, however large, and no crowd
// of honest examinees who all wrote the popular answers is paired in
// full. The jobs take the submissions in turn, each writing where its
// submissions' entries go: the index is what one pass in submission order
// would make.
CohortIndex indexCohort(const std::vector<SubmissionEvidence>& cohort, const SharerCounts& counts,
                        uint32_t mostSharers, double threshold, double minScore, uint64_t mostEntries,
                        unsigned jobs) {
    const size_t size = cohort.size();
    auto isWhole = [](const Fingerprint& print) {
        return print.kind() == EvidenceKind::kWholeAnswer || print.kind() == EvidenceKind::kWholeAnswerWords;
    };
    auto isRare = [&](uint32_t sharers) { return sharers >= 2 && sharers <= mostSharers; };
    // Where each submission's entries (at most) and whole answers begin.
    std::vector<uint64_t> entryFirst(size + 1, 0);
    CohortIndex index;
    WholeAnswers& wholes = index.wholes;
    wholes.first.assign(size + 1, 0);
    forEachJob(jobs, [&](unsigned job) {
        for (size_t s = job; s < size; s += jobs) {
            uint64_t entries = 2 * cohort[s].hasAllAnswers, whole = 0;
            for (const Fingerprint& print : cohort[s].prints) {
                assert(print.sharedBy == counts.count(print.key));
                entries += isRare(print.sharedBy);
                whole += isWhole(print);
            }
            for (uint64_t key : cohort[s].meetings) entries += isRare(counts.count(key));
            entryFirst[s + 1] = entries;
            wholes.first[s + 1] = static_cast<size_t>(whole);
        }
    });
    for (size_t s = 0; s < size; ++s) {
        entryFirst[s + 1] += entryFirst[s];
        wholes.first[s + 1] += wholes.first[s];
        wholes.places = std::max(wholes.places, cohort[s].places);
    }
    assert(entryFirst[size] <= mostEntries);
    (void)mostEntries;
    index.rare.resize(static_cast<size_t>(entryFirst[size]));  // never grown: taken at its size
    wholes.list.resize(wholes.first[size]);
    std::vector<uint32_t> taken(size, 0);  // of each submission's room
    forEachJob(jobs, [&](unsigned job) {
        for (size_t s = job; s < size; s += jobs) {
            const uint32_t submission = static_cast<uint32_t>(s);
            Entry* entry = index.rare.data() + entryFirst[s];
            WholeAnswerKey* whole = wholes.list.data() + wholes.first[s];
            for (const Fingerprint& print : cohort[s].prints) {
                if (isRare(print.sharedBy)) *entry++ = {print.key, submission};
                if (isWhole(print))
                    *whole++ = {print.key, print.place, print.sharedBy, print.statements,
                                print.kind() == EvidenceKind::kWholeAnswerWords};
            }
            for (uint64_t key : cohort[s].meetings)
                if (isRare(counts.count(key))) *entry++ = {key, submission};
            const WholeAnswers::Range mine{wholes.list.data() + wholes.first[s], whole};
            if (cohort[s].hasAllAnswers) {
                // What two who share all answers share at least: in each place
                // its answer; word for word, where that is rarer, for two who
                // share all answers word for word.
                EvidenceSum sum, wordsSum;
                for (const WholeAnswerKey& answer : mine) {
                    const double evidence = wholeAnswerEvidence(answer.sharedBy, answer.statements, size);
                    if (!answer.words) sum.add(answer.place, evidence);
                    wordsSum.add(answer.place, evidence);
                }
                auto indexAll = [&](uint64_t key, double shared) {
                    const uint32_t sharers = counts.count(key);
                    const bool rareEnough =
                        sharers < size && scoreOfEvidence(shared, threshold) >= std::max(minScore, 0.5);
                    if (sharers >= 2 && (sharers <= mostSharers || rareEnough)) *entry++ = {key, submission};
                };
                indexAll(cohort[s].allAnswers, sum.total());
                indexAll(cohort[s].allWords, wordsSum.total());
            }
            assert(whole == wholes.list.data() + wholes.first[s + 1]);
            assert(entry <= index.rare.data() + entryFirst[s + 1]);
            taken[s] = static_cast<uint32_t>(entry - (index.rare.data() + entryFirst[s]));
            std::sort(wholes.list.data() + wholes.first[s], whole,
                      [](const WholeAnswerKey& x, const WholeAnswerKey& y) { return x.before(y); });
        }
    });
    // The room an all-answers key left unused closed up, in order.
    size_t kept = 0;
    for (size_t s = 0; s < size; ++s) {
        const Entry* from = index.rare.data() + entryFirst[s];
        if (kept != entryFirst[s]) std::copy(from, from + taken[s], index.rare.data() + kept);
        kept += taken[s];
    }
    index.rare.resize(kept);
    // By key alone: within a run the order of submissions matters nowhere.
    std::sort(index.rare.begin(), index.rare.end(), [](const Entry& x, const Entry& y) { return x.key < y.key; });
    return index;
}

// Grows each group by the submissions whose evidence against it, weighed
// as one author, reaches options.minScore; then lists its near members.
// Each is weighed against the members the pairs found, once: one who
// joined adds nothing to what others are weighed against.
//
// A candidate's evidence against a group as one author: per place its
// strongest item among those it shares with two or more members (the
// group's own; what one member alone shares with it is a pair's
// evidence). A whole answer, compared however many share it as a pair's
// is, counts as shared by the group once (sharedBy less the members that
// hold it, plus one) among a cohort in which the group is one author; a
// part of one, a name or a change to the fixed text counts as for a pair.
// A place where two or more members wrote one answer and it wrote
// another, sharing nothing of the group's there, counts against it. The
// places are summed as a pair's are (EvidenceSum::ofPair; partial:
// partialThreshold's), as a copy of all the group's places or of some,
// whichever is the stronger: one who took part of the ring's answers and
// wrote its other places itself joins, its own places counting only a
// little against it. Its score is on the scale of the submissions weighed
// against the groups: 0.5 where about one of some size times the groups
// weighings would reach it by chance, as for a pair one of the cohort's
// pairs would.
//
// Candidates are the submissions that hold a rare fingerprint of a member
// or meet one in the index (answers rare together); one in another group,
// of an earlier year where all members are, or in a pair set apart with a
// member, is none.
//
// Memory: what it makes is counted as it is made, with heldBefore (what
// the run holds already), against options.memory; returns false, the groups
// half grown, where it does not fit.
bool growGroups(const std::vector<SubmissionEvidence>& cohort, const std::vector<Entry>& entries,
                const WholeAnswers& wholes, uint32_t mostSharers, double threshold, double partial,
                const SimilarOptions& options, uint64_t heldBefore, std::vector<Group>* groups) {
    const size_t size = cohort.size();
    // What the groups keep (each submission's group, the members joined
    // and near), and what weighing one group takes while it lasts.
    uint64_t kept = sizeof(uint32_t) * size;
    auto fits = [&](uint64_t lasting) {
        return options.memory == 0 || heldBefore + kept + lasting <= options.memory;
    };
    if (!fits(0)) return false;
    std::vector<uint32_t> groupOf(size, UINT32_MAX);
    for (size_t g = 0; g < groups->size(); ++g)
        for (uint32_t member : (*groups)[g].members) groupOf[member] = static_cast<uint32_t>(g);
    // About one submission of the cohort reaches this against a group by chance.
    const double chance = std::log(static_cast<double>(std::max<size_t>(size, 3)));
    // What scores 0.5 against a group: where about one submission against
    // any of the groups would reach it by chance, as threshold is for one
    // pair of the cohort's (the same places' allowance; the logarithm of
    // the submissions weighed against the groups in place of the pairs').
    const double pairs = static_cast<double>(size) * static_cast<double>(size - 1) / 2;
    const double weighings = static_cast<double>(size - 1) * static_cast<double>(groups->size());
    const double groupThreshold = threshold - std::log(std::max(pairs, 2.0)) + std::log(std::max(weighings, 2.0));
    for (size_t g = 0; g < groups->size(); ++g) {
        Group& group = (*groups)[g];
        std::map<uint32_t, EvidenceSum> weighed;
        // Weighed against the members its pairs found, in one round: a
        // member who joined adds nothing to what others are weighed
        // against, so that no chain of joins draws in the honest.
        const std::vector<uint32_t> members = group.members;
        auto isMember = [&](uint32_t s) { return std::binary_search(members.begin(), members.end(), s); };
        const bool allPast = members.front() >= options.firstPast;
        // The group's rare fingerprints, each once.
        std::vector<const Fingerprint*> prints;
        for (uint32_t member : members)
            for (const Fingerprint& print : cohort[member].prints)
                if (print.sharedBy >= 2 && print.sharedBy <= mostSharers &&
                    roleOf(print.kind()) != Role::kMeetingOnly)
                    prints.push_back(&print);
        std::sort(prints.begin(), prints.end(),
                  [](const Fingerprint* x, const Fingerprint* y) { return x->key < y->key; });
        prints.erase(std::unique(prints.begin(), prints.end(),
                                 [](const Fingerprint* x, const Fingerprint* y) { return x->key == y->key; }),
                     prints.end());
        uint64_t lasting = sizeof(uint32_t) * members.capacity() + sizeof(const Fingerprint*) * prints.capacity();
        if (!fits(lasting)) return false;
        for (const Fingerprint* print : prints) {
            auto run = runOf(entries, print->key);
            auto end = run;
            uint32_t held = 0;
            for (; end != entries.end() && end->key == print->key; ++end) held += isMember(end->submission);
            if (held == 0 || held >= print->sharedBy) continue;
            const Role role = roleOf(print->kind());
            // Whole answers are weighed below, each the group's; a part
            // of one, a name, a change to the fixed text, counts as a
            // pair counts it: a copier who kept the writer's style
            // repeats the writer's habits, which an honest examinee
            // may share with the writer by chance.
            const bool whole = role == Role::kWhole || role == Role::kIdentical;
            const double evidence =
                whole ? 0.0 : factorOf(role, print->sharedBy) * rarityEvidence(print->sharedBy, size);
            for (; run != end; ++run) {
                const uint32_t other = run->submission;
                if (isMember(other) || groupOf[other] != UINT32_MAX) continue;
                if (allPast && other >= options.firstPast) continue;
                // What one member alone holds is a pair's evidence: the
                // group's is what two or more of its members share.
                EvidenceSum& sum = weighed[other];
                if (held >= 2 && !whole) sum.add(evidencePlace(print->kind(), print->place), evidence);
            }
        }
        // Those who meet a member in answers rare together only: their
        // whole answers say what they share (below).
        auto meet = [&](uint64_t key) {
            for (auto run = runOf(entries, key); run != entries.end() && run->key == key; ++run) {
                const uint32_t other = run->submission;
                if (isMember(other) || groupOf[other] != UINT32_MAX) continue;
                if (allPast && other >= options.firstPast) continue;
                weighed[other];
            }
        };
        for (uint32_t member : members) {
            for (uint64_t key : cohort[member].meetings) meet(key);
            if (cohort[member].hasAllAnswers) {
                meet(cohort[member].allAnswers);
                meet(cohort[member].allWords);
            }
        }
        // A candidate's entry: a node of the map (its key, its sum and
        // three links, as the standard library's trees keep them) and its places.
        constexpr uint64_t kNodeBytes = sizeof(std::pair<const uint32_t, EvidenceSum>) + 4 * sizeof(void*);
        lasting += kNodeBytes * weighed.size();
        for (const auto& entry : weighed) lasting += entry.second.bytes();
        if (!fits(lasting)) return false;
        // The group's whole answers, by place, names set aside then
        // word for word, and key.
        std::vector<WholeAnswerKey> groupAnswers;
        size_t answers = 0;
        for (uint32_t member : members) answers += wholes.of(member).size();
        lasting += sizeof(WholeAnswerKey) * answers;
        if (!fits(lasting)) return false;
        groupAnswers.reserve(answers);
        for (uint32_t member : members)
            for (const WholeAnswerKey& theirs : wholes.of(member)) groupAnswers.push_back(theirs);
        std::sort(groupAnswers.begin(), groupAnswers.end(), [](const WholeAnswerKey& x, const WholeAnswerKey& y) {
            return x.before(y) || (!y.before(x) && x.key < y.key);
        });
        lasting += sizeof(GroupCandidate) * weighed.size();
        if (!fits(lasting)) return false;
        std::vector<GroupCandidate> scored;
        scored.reserve(weighed.size());
        for (auto& entry : weighed) {
            const uint32_t other = entry.first;
            bool apart = false;
            for (uint32_t member : members)
                apart = apart || std::binary_search(options.setApart.begin(), options.setApart.end(),
                                                    std::make_pair(std::min(other, member),
                                                                   std::max(other, member)));
            if (apart) continue;
            // Its whole answers two or more members wrote too, however
            // many share them (as a pair's are compared once it has
            // met), each held by the group once; the places it wrote
            // whole where the group's answer is another, and it shares
            // nothing of the group's, count against.
            EvidenceSum& sum = entry.second;
            std::vector<int32_t> otherwise;
            double answer = 0;  // the evidence of the last place's answer, names set aside
            for (const WholeAnswerKey& mine : wholes.of(other)) {
                auto there = std::equal_range(groupAnswers.begin(), groupAnswers.end(), mine,
                                              [](const WholeAnswerKey& x, const WholeAnswerKey& y) {
                                                  return x.before(y);
                                              });
                // How many members wrote its answer; whether two or
                // more wrote one answer there (the group's answer).
                uint32_t held = 0;
                bool groupsAnswer = false;
                for (auto theirs = there.first; theirs != there.second; ++theirs) {
                    held += theirs->key == mine.key;
                    groupsAnswer = groupsAnswer || (theirs + 1 != there.second && theirs[1].key == theirs->key);
                }
                const double evidence =
                    held >= 2 && held < mine.sharedBy
                        ? wholeAnswerEvidence(mine.sharedBy - held + 1, mine.statements, size - members.size() + 1)
                        : 0.0;
                if (mine.words) {
                    // What the words add to the answer: names (addWholeAnswers).
                    if (evidence > answer) sum.add(kNamesPlace, kNamesFactor * (evidence - answer));
                    continue;
                }
                answer = evidence;
                if (held >= 2) sum.add(mine.place, evidence);
                else if (groupsAnswer) otherwise.push_back(mine.place);
            }
            int unmatched = 0;
            for (int32_t place : otherwise) unmatched += !sum.has(place);
            const double evidence = sum.ofPair(unmatched, threshold, partial);
            scored.push_back({other, scoreOfEvidence(evidence, groupThreshold), evidence});
            // Its places found in whole answers, and the places that count against it.
            lasting += sizeof(int32_t) * otherwise.capacity();
            if (!fits(lasting)) return false;
        }
        group.near.clear();
        for (const GroupCandidate& candidate : scored) {
            if (candidate.score >= options.minScore && candidate.score > 0) {
                group.joined.push_back(candidate);
                group.members.insert(
                    std::upper_bound(group.members.begin(), group.members.end(), candidate.submission),
                    candidate.submission);
                groupOf[candidate.submission] = static_cast<uint32_t>(g);
                // Not one crowd now: it joined by what it shares, not by the same code.
                group.identical = false;
                group.byteIdentical = false;
            } else if (candidate.evidence >= chance) {
                group.near.push_back(candidate);
            }
        }
        std::stable_sort(group.near.begin(), group.near.end(),
                         [](const GroupCandidate& x, const GroupCandidate& y) { return x.score > y.score; });
        kept += sizeof(GroupCandidate) * (group.joined.capacity() + group.near.capacity()) +
                sizeof(uint32_t) * (group.members.capacity() - members.size());
        if (!fits(lasting)) return false;
    }
    std::stable_sort(groups->begin(), groups->end(), [](const Group& x, const Group& y) {
        return x.members.size() > y.members.size();
    });
    return true;
}

// Keeps pair among the top best of kept.
void keep(const KeptPair& pair, size_t top,
          std::priority_queue<KeptPair, std::vector<KeptPair>, std::greater<KeptPair>>* kept) {
    if (top == 0) return;
    if (kept->size() < top) {
        kept->push(pair);
    } else if (pair > kept->top()) {
        kept->pop();
        kept->push(pair);
    }
}

// What one job found among the pairs it scored.
struct PairScoring {
    std::priority_queue<KeptPair, std::vector<KeptPair>, std::greater<KeptPair>> kept;
    size_t scored = 0;
    std::array<size_t, kScoreBins> scoreCounts{};
    size_t overMinimum = 0;
    std::vector<Contribution> contributions;  ///< scratch
    EvidenceSum sum;                          ///< scratch
};

// Scores the pairs of a with the later submissions it meets in the index.
void scorePairsOf(uint32_t a, const std::vector<SubmissionEvidence>& cohort,
                  const std::vector<Entry>& entries, const WholeAnswers& wholes, uint32_t mostSharers,
                  double threshold, double partial, const std::vector<uint32_t>& crowdOf,
                  const SimilarOptions& options, PairScoring* scoring) {
    // Its later partners are earlier years' too: none is a pair.
    if (a >= options.firstPast) return;
    const size_t size = cohort.size();
    std::vector<Contribution>& contributions = scoring->contributions;
    contributions.clear();
    const std::pmr::vector<Fingerprint>& prints = cohort[a].prints;
    for (const Fingerprint& print : prints) {
        if (print.sharedBy < 2 || print.sharedBy > mostSharers) continue;
        auto run = runOf(entries, print.key);
        assert(run != entries.end() && run->key == print.key);
        Role role = roleOf(print.kind());
        // Whole answers, names set aside or word for word, are compared
    // directly once a pair has met.
        double evidence = role == Role::kWhole || role == Role::kIdentical
                              ? 0.0
                              : factorOf(role, print.sharedBy) * rarityEvidence(print.sharedBy, size);
        for (; run != entries.end() && run->key == print.key; ++run)
            if (run->submission > a)
                contributions.push_back({run->submission, evidencePlace(print.kind(), print.place), evidence});
    }
    // Meetings only bring a pair together: the rare are in the index.
    auto meet = [&](uint64_t key) {
        auto run = runOf(entries, key);
        for (; run != entries.end() && run->key == key; ++run)
            if (run->submission > a) contributions.push_back({run->submission, kAnswerPairsPlace, 0.0});
    };
    for (uint64_t key : cohort[a].meetings) meet(key);
    if (cohort[a].hasAllAnswers) {
        meet(cohort[a].allAnswers);
        meet(cohort[a].allWords);
    }
    std::sort(contributions.begin(), contributions.end(),
              [](const Contribution& x, const Contribution& y) { return x.other < y.other; });
    EvidenceSum& sum = scoring->sum;
    for (size_t i = 0; i < contributions.size();) {
        const uint32_t b = contributions[i].other;
        sum.clear();
        for (; i < contributions.size() && contributions[i].other == b; ++i)
            if (contributions[i].evidence > 0) sum.add(contributions[i].place, contributions[i].evidence);
        if (crowdOf[a] != kNoCrowd && crowdOf[a] == crowdOf[b]) continue;  // the crowd's own pairs
        int unmatched = addWholeAnswers(wholes.of(a), wholes.of(b), size, &sum);
        ++scoring->scored;
        const double most = scoreOfEvidence(sum.mostOfPair(unmatched, threshold, partial), threshold);
        // The exact score where it may reach the cut or leave the lowest
        // bin of the histogram; below both, the bound tells its bin (the
        // exact score is no higher).
        const double score = most < options.minScore && scoreBin(most) == 0
                                 ? most
                                 : scoreOfEvidence(sum.ofPair(unmatched, threshold, partial), threshold);
        ++scoring->scoreCounts[scoreBin(score)];
        if (score < options.minScore || score <= 0) continue;
        ++scoring->overMinimum;
        keep(KeptPair{score, a, b}, options.top, &scoring->kept);
    }
}

}  // namespace

std::vector<uint32_t> crowdsOf(const std::vector<SubmissionEvidence>& cohort, const SharerCounts& counts) {
    std::vector<uint32_t> crowdOf(cohort.size(), kNoCrowd);
    // Who wrote enough, by the digest of their code; then runs of one
    // digest, checked token by token against the first of the run.
    struct Candidate {
        uint64_t first, second, length;
        uint32_t submission;
        bool operator<(const Candidate& other) const {
            return std::tie(first, second, length, submission) <
                   std::tie(other.first, other.second, other.length, other.submission);
        }
    };
    std::vector<Candidate> candidates;
    for (uint32_t s = 0; s < cohort.size(); ++s) {
        uint32_t statements = 0;
        for (const Fingerprint& print : cohort[s].prints)
            if (print.kind() == EvidenceKind::kWholeAnswerWords) statements += print.statements;
        // The same code is the same answers word for word: one whose
        // answers no one else wrote so is in no crowd.
        if (!cohort[s].hasAllAnswers || statements < kLeastCrowdStatements || counts.count(cohort[s].allWords) < 2)
            continue;
        const FileDigest digest = digestOf(codeTokens(cohort[s]));
        candidates.push_back({digest.first, digest.second, digest.length, s});
    }
    std::sort(candidates.begin(), candidates.end());
    std::vector<uint32_t> members;
    for (size_t i = 0; i < candidates.size();) {
        size_t end = i + 1;
        while (end < candidates.size() && candidates[end].first == candidates[i].first &&
               candidates[end].second == candidates[i].second && candidates[end].length == candidates[i].length)
            ++end;
        members.clear();
        if (end - i >= 2) {
            const uint32_t head = candidates[i].submission;
            const std::string tokens = codeTokens(cohort[head]);
            for (size_t k = i; k < end; ++k)
                if (k == i || codeTokens(cohort[candidates[k].submission]) == tokens)
                    members.push_back(candidates[k].submission);
        }
        const size_t size = members.size();
        // Those who wrote the same answers in other code: names, order
        // and loop kinds aside.
        const size_t sharers = size > 0 ? counts.count(cohort[members.front()].allAnswers) : 0;
        assert(sharers >= size);  // the same code is the same answers
        const size_t alike = sharers - size;
        if (size >= 2 && (cohort.size() <= kTooFewToTell || (size <= cohort.size() - size && alike < size)))
            for (uint32_t member : members) crowdOf[member] = members.front();
        i = end;
    }
    return crowdOf;
}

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

size_t scoreBin(double score) {
    if (!(score > 0)) return 0;
    return std::min(kScoreBins - 1, static_cast<size_t>(score * kScoreBins));
}

double scoreOfEvidence(double evidence, double threshold) {
    if (evidence <= 0) return 0.0;
    return 1.0 / (1.0 + std::exp(-(evidence - threshold) / kScoreWidth));
}

SharerCounts::SharerCounts() : keys_(kFirstSize), counts_(kFirstSize) {}

void SharerCounts::add(const SubmissionEvidence& evidence) {
    for (const Fingerprint& print : evidence.prints) add(print.key);
    for (uint64_t key : evidence.meetings) add(key);
    if (evidence.hasAllAnswers) {
        add(evidence.allAnswers);
        add(evidence.allWords);
    }
}

void SharerCounts::add(uint64_t key) {
    size_t slot = slotOf(key);
    if (counts_[slot] == 0) {
        if (2 * (used_ + 1) > keys_.size()) {
            grow();
            slot = slotOf(key);
        }
        keys_[slot] = key;
        ++used_;
    }
    assert(counts_[slot] < UINT32_MAX);
    ++counts_[slot];
}

uint32_t SharerCounts::count(uint64_t key) const { return counts_[slotOf(key)]; }

uint64_t SharerCounts::bytes() const {
    return keys_.size() * sizeof(uint64_t) + counts_.size() * sizeof(uint32_t);
}

size_t SharerCounts::slotOf(uint64_t key) const {
    const size_t mask = keys_.size() - 1;
    size_t slot = static_cast<size_t>(scatteredKey(key)) & mask;
    while (counts_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & mask;
    return slot;
}

void SharerCounts::grow() {
    ZeroedArray<uint64_t> keys(keys_.size() * 2);
    ZeroedArray<uint32_t> counts(counts_.size() * 2);
    std::swap(keys, keys_);
    std::swap(counts, counts_);
    for (size_t i = 0; i < keys.size(); ++i)
        if (counts[i] != 0) {
            const size_t slot = slotOf(keys[i]);
            keys_[slot] = keys[i];
            counts_[slot] = counts[i];
        }
}

Similarity findSimilar(std::vector<SubmissionEvidence>* cohort, const SimilarOptions& options) {
    SharerCounts counts;
    for (const SubmissionEvidence& evidence : *cohort) counts.add(evidence);
    return findSimilar(cohort, counts, options);
}

Similarity findSimilar(std::vector<SubmissionEvidence>* cohortPointer, const SharerCounts& counts,
                       const SimilarOptions& options) {
    std::vector<SubmissionEvidence>& cohort = *cohortPointer;
    assert(cohort.size() <= kMostInCohort);
    const size_t size = cohort.size();
    const uint32_t mostSharers = options.mostSharers > 0
                                     ? options.mostSharers
                                     : kMostSharers;
    const unsigned jobs = static_cast<unsigned>(std::max(1, std::min(options.jobs, 64)));
    int places = 0;
    for (const SubmissionEvidence& evidence : cohort) places = std::max(places, evidence.places);
    Similarity similarity;
    similarity.threshold = evidenceThreshold(size, places);
    const double partial = partialThreshold(size, places);
    uint64_t mostEntries = 0;
    settleSharers(&cohort, counts, jobs);
    const uint64_t indexing = indexingBytes(cohort, counts, mostSharers, jobs, options.top, &mostEntries);
    if (options.memory > 0 && indexing > options.memory) {
        similarity.outOfMemory = true;
        return similarity;
    }
    uint64_t held = indexing;
    const CohortIndex index =
        indexCohort(cohort, counts, mostSharers, similarity.threshold, options.minScore, mostEntries, jobs);
    assert(index.rare.size() <= mostEntries);
    const std::vector<Entry>& entries = index.rare;
    const WholeAnswers& wholes = index.wholes;
    assert(wholes.places == places);
    const std::vector<uint32_t> crowdOf = crowdsOf(cohort, counts);
    // The submissions are dealt out to the jobs in turn; each keeps its
    // own best pairs, and the best of all are among them. A crowd's own
    // pairs are left to the crowd.
    std::vector<PairScoring> scorings(jobs);
    forEachJob(jobs, [&](unsigned job) {
        PairScoring& scoring = scorings[job];
        for (size_t a = job; a < size; a += jobs)
            scorePairsOf(static_cast<uint32_t>(a), cohort, entries, wholes, mostSharers,
                         similarity.threshold, partial, crowdOf, options, &scoring);
    });
    // A pair as the reports show it, its score from what it shares.
    auto matchOf = [&](uint32_t a, uint32_t b) {
        PairMatch match;
        match.a = a;
        match.b = b;
        match.places = sharedPlaces(cohort[a], cohort[b], size, mostSharers, similarity.threshold);
        EvidenceSum shared;
        for (const PlaceMatch& place : match.places)
            if (place.evidence > 0) shared.add(place.place, place.evidence);
        match.unmatchedPlaces = 0;
        for (const WholeAnswerKey& mine : wholes.of(a))
            for (const WholeAnswerKey& theirs : wholes.of(b))
                if (mine.place == theirs.place && !mine.words && !theirs.words && mine.key != theirs.key &&
                    !shared.has(mine.place))
                    ++match.unmatchedPlaces;
        match.evidence = shared.ofPair(match.unmatchedPlaces, similarity.threshold, partial);
        match.score = scoreOfEvidence(match.evidence, similarity.threshold);
        match.identical = (crowdOf[a] != kNoCrowd && crowdOf[a] == crowdOf[b]) ||
                          (cohort[a].hasAllAnswers && cohort[b].hasAllAnswers &&
                           cohort[a].allWords == cohort[b].allWords && sameCode(cohort[a], cohort[b]));
        match.byteIdentical = cohort[a].digest.sameAs(cohort[b].digest);
        if (crowdOf[a] != kNoCrowd && crowdOf[a] == crowdOf[b]) match.score = std::max(match.score, kCrowdScore);
        return match;
    };
    // Each crowd's members, ascending.
    std::map<uint32_t, std::vector<uint32_t>> crowds;
    for (uint32_t s = 0; s < size; ++s)
        if (crowdOf[s] != kNoCrowd) crowds[crowdOf[s]].push_back(s);
    similarity.crowds = crowds.size();
    std::priority_queue<KeptPair, std::vector<KeptPair>, std::greater<KeptPair>> kept;
    for (PairScoring& scoring : scorings) {
        similarity.pairsScored += scoring.scored;
        for (size_t bin = 0; bin < kScoreBins; ++bin) similarity.scoreCounts[bin] += scoring.scoreCounts[bin];
        similarity.pairsOverMinimum += scoring.overMinimum;
        for (; !scoring.kept.empty(); scoring.kept.pop()) keep(scoring.kept.top(), options.top, &kept);
    }
    // Every pair of a crowd: all share the same answers, so the first
    // pair's score is theirs. In order, so that once one is past top, so
    // are the rest of its crowd.
    for (const auto& crowd : crowds) {
        const std::vector<uint32_t>& members = crowd.second;
        // Earlier years' members are last: their pairs among them are none.
        const size_t current = static_cast<size_t>(
            std::lower_bound(members.begin(), members.end(), options.firstPast) - members.begin());
        if (current == 0) continue;
        const size_t earlier = members.size() - current;
        const double score = matchOf(members[0], members[1]).score;
        const size_t pairs = members.size() * (members.size() - 1) / 2 - earlier * (earlier - 1) / 2;
        similarity.pairsScored += pairs;
        similarity.scoreCounts[scoreBin(score)] += pairs;
        if (score < options.minScore) continue;
        similarity.pairsOverMinimum += pairs;
        bool past = false;
        for (size_t i = 0; i < current && !past; ++i)
            for (size_t j = i + 1; j < members.size() && !past; ++j) {
                const KeptPair pair{score, members[i], members[j]};
                past = options.top == 0 || (kept.size() >= options.top && !(pair > kept.top()));
                if (!past) keep(pair, options.top, &kept);
            }
    }
    while (!kept.empty()) {
        KeptPair pair = kept.top();
        kept.pop();
        PairMatch match = matchOf(pair.a, pair.b);
        held += detailBytes(match);
        if (options.memory > 0 && held > options.memory) {
            similarity = Similarity();
            similarity.outOfMemory = true;
            return similarity;
        }
        similarity.pairs.push_back(std::move(match));
    }
    std::sort(similarity.pairs.begin(), similarity.pairs.end(), [](const PairMatch& x, const PairMatch& y) {
        if (x.score != y.score) return x.score > y.score;
        return std::tie(x.a, x.b) < std::tie(y.a, y.b);
    });
    similarity.groups = groupsOf(pairsThatGroup(similarity.pairs, options.setApart), cohort, crowdOf, crowds,
                                 options.setApart);
    if (!growGroups(cohort, entries, wholes, mostSharers, similarity.threshold, partial, options, held,
                    &similarity.groups)) {
        similarity = Similarity();
        similarity.outOfMemory = true;
    }
    return similarity;
}
