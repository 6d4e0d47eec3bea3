// What one submission offers as evidence of copying: fingerprints of the
// code the examinee wrote in each marked place, of the changes made to
// the fixed text, and of the names and constants the examinee chose; and
// what reports need to show them (the code and the changed lines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audit/submission_audit.h"

// What a fingerprint stands for, in reports' words (evidenceKindName).
enum class EvidenceKind : uint8_t {
    kStatement,         ///< a statement, word for word (in canonical form)
    kRenamedStatement,  ///< a statement with names and constants set aside
    kStatementPair,     ///< two statements of one place, names set aside, in any order
    kSequence,          ///< a run of tokens, names set aside (winnowed k-grams)
    kWholeAnswer,       ///< a place's every statement, names set aside, in any order
    kWholeAnswerWords,  ///< the same, word for word, names and constants kept
    kAnswerPair,        ///< the whole answers of two places together
    kFixedText,         ///< a change made to the template's fixed text
    kName,              ///< an identifier, number or string the examinee chose
};
constexpr int kEvidenceKinds = static_cast<int>(EvidenceKind::kName) + 1;

// "statement", "renamed-statement", "statement-pair", "sequence",
// "whole-answer", "whole-answer-words", "answer-pair",
// "fixed-text", "name".
const char* evidenceKindName(EvidenceKind kind);

// Places other than the template's marked places (numbered from 0).
constexpr int32_t kFixedTextPlace = -1;
constexpr int32_t kNamesPlace = -2;
// Answers in two places together: answers that many wrote each may be a
// rare pair, which copying all of them keeps.
constexpr int32_t kAnswerPairsPlace = -3;

struct Fingerprint {
    uint64_t key;       ///< its hash, with its kind and place mixed in
    int32_t place;
    EvidenceKind kind;
    int firstLine;      ///< the lines of the file it comes from
    int lastLine;
    uint32_t sharedBy;  ///< submissions of the cohort that have it; set by the index
    uint32_t statements = 0;  ///< a whole answer's statements, declarations aside
};

// A line of the submission in a change to the fixed text.
struct ChangedLine {
    int line;  ///< in the file; 0 for an empty line a region added
    std::string text;
};

struct SubmissionEvidence {
    std::string path;  ///< as found, bytes
    bool utf8 = false;
    bool codeCut = false;
    std::vector<CodeLine> code;          ///< in file order
    std::vector<ChangedLine> changed;    ///< the submission's side of each change to fixed text
    std::vector<Fingerprint> prints;     ///< sorted by key, each key once

    // What it holds, for the memory account.
    uint64_t bytes() const;
};

// The evidence of an audited submission (its code kept: see
// AuditTemplate::keepCode). Encoding-only differences are no evidence:
// an editor makes them, not the examinee.
SubmissionEvidence evidenceOf(SubmissionResult&& result);

// The same from code and changed lines directly (tests, benchmarks).
SubmissionEvidence evidenceOf(std::string path, std::vector<CodeLine> code,
                              std::vector<ChangedLine> changed);
