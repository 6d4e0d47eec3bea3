// What one submission offers as evidence of copying: fingerprints of the
// code the examinee wrote in each marked place, of the changes made to
// the fixed text, and of the names and constants the examinee chose; and
// what reports need to show them (the code and the changed lines). Code
// the examinee writes around every answer (what the exam prescribes for
// every answer, a habit of the person's) is no place's: it is set aside
// from the whole answers, and its parts are kept once, in kNamesPlace.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "audit/analysis/submission_audit.h"

// What a fingerprint stands for, in reports' words (evidenceKindName).
enum class EvidenceKind : uint8_t {
    kStatement,         ///< a statement, word for word (in canonical form)
    kRenamedStatement,  ///< a statement with names and constants set aside
    kStatementPair,     ///< two statements of one place, names set aside, in any order
    kSequence,          ///< a run of tokens, names set aside (winnowed k-grams)
    kWholeAnswer,       ///< a place's every statement, names set aside (constants kept), in any order
    kWholeAnswerWords,  ///< the same, word for word, names and constants kept
    kAnswerPair,        ///< the whole answers of two or more places together
    kFixedText,         ///< a change made to the template's fixed text
    kName,              ///< an identifier, number or string the examinee chose
};
constexpr int kEvidenceKinds = static_cast<int>(EvidenceKind::kName) + 1;

// A fingerprint's key scattered for a hash table's slot, with a salt drawn
// once a run, so that no examinee can choose keys that share one slot.
uint64_t scatteredKey(uint64_t key);

// "statement", "renamed-statement", "statement-pair", "sequence",
// "whole-answer", "whole-answer-words", "answer-pair",
// "fixed-text", "name".
const char* evidenceKindName(EvidenceKind kind);

// Places other than the template's marked places (numbered from 0).
constexpr int32_t kFixedTextPlace = -1;
constexpr int32_t kNamesPlace = -2;
// Answers in two or more places together: answers that many wrote each
// may be rare together, which copying all of them keeps.
constexpr int32_t kAnswerPairsPlace = -3;

// The most submissions one cohort may hold (sharedBy counts them).
constexpr uint32_t kMostInCohort = (1u << 24) - 1;
// A whole answer's statements past this many say no more.
constexpr uint32_t kMostStatementsCounted = 15;

// A cohort holds some hundred of these per submission: 24 bytes each.
struct Fingerprint {
    uint64_t key;       ///< its hash, with its kind and place mixed in
    int32_t place;
    int firstLine;      ///< the lines of the file it comes from
    int lastLine;
    // Bit fields of one type, which every compiler packs into one word.
    uint32_t sharedBy : 24;  ///< submissions of the cohort that have it; set by the index
    /// A whole answer's statements, simple declarations aside, up to kMostStatementsCounted.
    uint32_t statements : 4;
    uint32_t kindCode : 4;   ///< its EvidenceKind

    EvidenceKind kind() const { return static_cast<EvidenceKind>(kindCode); }
};
static_assert(kEvidenceKinds <= 16, "a fingerprint holds its kind in 4 bits");
static_assert(sizeof(Fingerprint) == 24, "a fingerprint's fields pack into 24 bytes");

// A line of the submission in a change to the fixed text.
struct ChangedLine {
    int line;  ///< in the file; 0 for an empty line a region added
    std::string text;
};

// The code an examinee wrote, as a cohort keeps it: the lines' texts one
// after another in one string, and where each line's text is.
struct KeptCode {
    struct Line {
        int32_t place;    ///< the marked place (from 0)
        int sourceLine;   ///< the line in the file
        uint32_t offset;  ///< of its text in text
        uint32_t length;
    };
    std::pmr::string text;
    std::pmr::vector<Line> lines;  ///< in file order

    // None yet, to be held in memory.
    explicit KeptCode(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : text(memory), lines(memory) {}
    // Keeps the lines of code (blanks at both ends already left out) in
    // place of any it held.
    void keep(const std::vector<CodeLine>& code);
    std::string_view textOf(const Line& line) const {
        return std::string_view(text).substr(line.offset, line.length);
    }
};

// What the audit of the same run found in a submission, for the reports
// to show beside its code: its status, flags and first violations.
struct AuditFindings {
    Status status = Status::kClean;
    std::vector<Flag> flags;
    std::vector<ReportedViolation> violations;  ///< the first kMostViolationsKept
    size_t violationCount = 0;                  ///< all of them
};
constexpr size_t kMostViolationsKept = 20;

// The findings of an audit to keep beside its evidence.
AuditFindings findingsOf(const SubmissionResult& result);

struct SubmissionEvidence {
    // Its fingerprints and keys to be held in memory.
    explicit SubmissionEvidence(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : code(memory), prints(memory), meetings(memory) {}

    std::string path;  ///< as found, bytes
    bool utf8 = false;
    bool codeCut = false;
    KeptCode code;
    std::vector<ChangedLine> changed;    ///< the submission's side of each change to fixed text
    std::pmr::vector<Fingerprint> prints;  ///< each key once, in the order they were made
    /// Keys of the answers of several places together, each once, ascending:
    /// they only bring a pair together and say nothing of their own.
    std::pmr::vector<uint64_t> meetings;
    /// The keys of the answers of all places together, names set aside and
    /// word for word, where the examinee wrote in any: a ring that copied
    /// one whole submission shares them, however many they are.
    uint64_t allAnswers = 0;
    uint64_t allWords = 0;
    bool hasAllAnswers = false;
    FileDigest digest;  ///< of the whole file: byte-identical submissions share it
    AuditFindings audit;  ///< where the run audited it (answer-audit similar)
    int places = 0;                      ///< the number of the last marked place with code, plus 1

    // What it holds, for the memory account.
    uint64_t bytes() const;
};

// The working lists that making evidence needs, kept from one submission
// to the next so that their room is not made anew each time: one for each
// thread at work, owned by whoever makes the evidence (a job of the batch),
// never used by two threads at once.
class EvidenceWorkspace {
public:
    EvidenceWorkspace();
    ~EvidenceWorkspace();
    EvidenceWorkspace(const EvidenceWorkspace&) = delete;
    EvidenceWorkspace& operator=(const EvidenceWorkspace&) = delete;

    // The bytes its lists take now, for a memory account.
    uint64_t bytes() const;
    // Gives the lists' room back, as if new.
    void release();

    struct Lists;  // what the lists are: the evidence's own business
    Lists& lists() { return *lists_; }

private:
    std::unique_ptr<Lists> lists_;
};

// The names and constants of a line of code that say something (those
// the fingerprints of kind kName are made of: not 0, 1 or a one-letter
// name), each with the key of its fingerprint, in the line's order.
std::vector<std::pair<std::string, uint64_t>> tellingNamesOf(std::string_view line);

// The evidence of an audited submission, made in workspace: its
// differences and what it is read from result, and its code, kept in the
// audit (see AuditTemplate::keepCode) and handed over, is taken.
// Encoding-only differences are no evidence: an editor makes them, not the
// examinee.
SubmissionEvidence evidenceOf(const SubmissionResult& result, std::vector<CodeLine> code,
                              EvidenceWorkspace* workspace);

// The same evidence with its code, fingerprints and keys in memory, which must
// outlive it: what a cohort keeps to the end of a run.
SubmissionEvidence keptIn(SubmissionEvidence&& evidence, std::pmr::memory_resource* memory);

// The same from code and changed lines directly, in a workspace of its own
// (tests, benchmarks).
SubmissionEvidence evidenceOf(std::string path, std::vector<CodeLine> code,
                              std::vector<ChangedLine> changed);
