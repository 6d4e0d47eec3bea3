// The reports of answer-audit similar that are files or a terminal's
// lines: a table per pair at the terminal, JSON Lines and CSV; and what
// every report says of a pair (its places in words, its fragments).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audit/analysis/template_check.h"
#include "audit/output/report_file.h"
#include "audit/similar/decided_pairs.h"
#include "audit/similar/fragment_holders.h"
#include "audit/similar/similar_index.h"

// What the reports need besides the pairs.
struct SimilarRun {
    std::string templatePath;
    std::vector<TemplatePlace> places;  ///< the template's marked places, in order (no end marker)
    const std::vector<SubmissionEvidence>* cohort;
    const Similarity* similarity;
    SimilarOptions options;
    std::string date;     ///< local time the run started
    std::string version;  ///< the tool's
    /// The group each submission belongs to, counting from 1; 0 for none.
    std::vector<uint32_t> groupOf;
    /// The staff's decisions (--decisions), or nullptr.
    const DecidedPairs* decided = nullptr;
    /// The submissions from this index on are earlier years' (--past),
    /// each folder's from its start on; UINT32_MAX: none.
    uint32_t firstPast = UINT32_MAX;
    std::vector<std::string> pastFolders;  ///< as given
    std::vector<uint32_t> pastStarts;      ///< ascending, one a folder
    /// The command line that made the run, as people read it (UTF-8).
    std::string command;
    /// Who else holds what the pairs share, or nullptr: no one is named.
    const FragmentHolders* holders = nullptr;
};

// The folder of earlier submissions a submission comes from, as given on
// the command line; nullptr for a current one.
const std::string* pastFolderOf(const SimilarRun& run, uint32_t submission);

// "earlier year: past/2023" for an earlier year's submission, for people;
// "" for a current one.
std::string pastLabel(const SimilarRun& run, uint32_t submission);

// The group a reported pair is in, counting from 1: 0 where its two
// submissions are in none together, or the pair was decided "not copied".
uint32_t pairGroup(const SimilarRun& run, const PairMatch& pair);

// How a member joined its group by its evidence against it, or nullptr
// for one joined by pairs.
const GroupCandidate* joinedBy(const Group& group, uint32_t member);
// The score against its group of a member joined by it, or -1 for one
// joined by pairs.
double joinedScore(const Group& group, uint32_t member);

// Whether the staff decided the pair was not copied: every report lists
// such pairs apart, after the others.
bool decidedNotCopied(const SimilarRun& run, const PairMatch& pair);

// The reported pairs in the order the reports list them: by score, those
// decided "not copied" after the rest. Each is an index into the pairs:
// its rank less one (the rank counts all pairs by score).
std::vector<size_t> pairsInReportOrder(const SimilarRun& run);

// A decision in words, for a person: "copied", with "(decided at 0.81,
// now 0.93)" where the score moved, and ": " and the note where there is
// one. score: the pair's score now, or a negative number for a pair not
// found.
std::string decisionText(const PairDecision& decision, double score);

// How rare a shared thing is, from its evidence (rarityEvidence): what
// every report calls it and how the pages colour it. Nothing: no one is
// the wiser for it (shared by all, or evidence against); popular: an
// honest pair shares it more often than once in e (2.7); uncommon: once
// in e to once in 20 (evidence 3); rare: less often than that.
enum class Rarity { kNothing, kPopular, kUncommon, kRare };
Rarity rarityOf(double evidence);
// "nothing", "popular", "uncommon", "rare".
const char* rarityName(Rarity rarity);
// Whether a place a pair shares carries evidence: it is uncommon or rare.
// The places every report counts.
bool carriesEvidence(const PlaceMatch& place);
size_t placesShared(const PairMatch& pair);

// The cohorts smaller than this are too small for rarity to say much.
constexpr size_t kFewestForRarity = 100;
// What every report says of a cohort too small for rarity to mean much:
// "only 40 submissions: ..."; "" for one of kFewestForRarity or more.
std::string smallCohortNotice(size_t cohortSize);

// A score as every report writes it: two decimals, "0.87".
std::string scoreText(double score);

// The group numbers of a run's submissions.
std::vector<uint32_t> groupNumbers(size_t cohortSize, const std::vector<Group>& groups);

// A place in words: "region at template line 6", "line slot at template
// line 10", "inline slot at template line 12", "fixed text", "names and
// constants", "answers in two places together"; "marked place 9 (not in
// the template)" for one past them.
std::string placeName(const SimilarRun& run, int32_t place);
// Its kind alone: "region", "line-slot", "inline-slot", "fixed-text",
// "names", "answer-pairs", "extra-place".
std::string placeKind(const SimilarRun& run, int32_t place);

// Shared fingerprints that lie together on both sides, merged: lines of
// the first and of the second file that match, and the rarest of them.
struct Fragment {
    int aFirst, aLast, bFirst, bLast;
    uint32_t sharedBy;                ///< the fewest sharers of the prints in it
    std::vector<EvidenceKind> kinds;  ///< ascending, each once
    double evidence;                  ///< of its strongest print
    uint64_t key;                     ///< of a print with the fewest sharers
    std::vector<uint64_t> nameKeys;   ///< of its names and constants (kName)
};

// How alike two submissions, or a group's, are past what they share:
// "byte-identical" (the same file), "identical answers" (the same code
// word for word in every place), or "" for neither.
std::string samenessWords(bool identical, bool byteIdentical);

std::vector<Fragment> fragmentsOf(const PlaceMatch& place);

// The names and constants a fragment shares, as they read in the first
// submission's lines (evidence: the pair's first), each once.
std::vector<std::string> sharedNames(const SubmissionEvidence& evidence, const Fragment& fragment);

// Why a fragment counts, in words: "the same statements word for word;
// shared by 2 of 300 submissions"; its names and constants named
// ("the same names and constants: total, 1009").
std::string whyItCounts(const Fragment& fragment, size_t cohortSize,
                        const std::vector<std::string>& names = {});

// The others than the pair's two who hold a fragment, ascending, where
// the run lists them (see FragmentHolders); listed says whether it does.
std::vector<uint32_t> alsoIn(const SimilarRun& run, const PairMatch& pair, const Fragment& fragment,
                             bool* listed);

// The lines of a submission in [first, last] that a place's evidence
// comes from: its code in that place, its changed fixed text, or any of
// its code for names and constants and for answers in two places. Each: its line and its bytes.
std::vector<std::pair<int, std::string>> linesOf(const SubmissionEvidence& evidence,
                                                 int32_t place, int first, int last);

// Write a report of every pair kept, in order; the stream remembers a
// failed write (see ReportStream), which the caller checks on commit.
// JSON Lines: a line per pair, lossless for paths and texts; then a line
// per group (writeGroupsJson); then, with decisions given, a line per
// decision on no pair of the run.
void writeSimilarJson(const SimilarRun& run, ReportStream* out);
// A line per group, largest first, told from a pair's by "record":
// "group": its number, its pairs and their scores, its members (each
// with joined, and score and evidence against the group for one that
// joined by them) and its near members (each with its score and
// evidence against the group).
void writeGroupsJson(const SimilarRun& run, ReportStream* out);
// CSV: UTF-8 with a byte-order mark, a header row, cells a spreadsheet
// would run defused.
void writeSimilarCsv(const SimilarRun& run, ReportStream* out);
// The CSV's rows for groups, after the pairs' and the decisions': a row
// per member of each group, then per near member, each with no rank and
// no second path; group_role says member (by its pairs), joined (by its
// evidence against the group) or near; score_against_group, the score of
// one joined or near.
void writeGroupsCsv(const SimilarRun& run, ReportStream* out);
// The table at the terminal, then groups; paths shown safely.
void writeSimilarTable(const SimilarRun& run, ReportStream* out);

// "300 submissions: 12 pairs over 0.50 (2 past --top), 3 groups; 4,521
// pairs met in the index".
std::string similarSummary(const SimilarRun& run);
