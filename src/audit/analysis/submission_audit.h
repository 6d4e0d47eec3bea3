// The audit of one submission against the template: its violations, the
// changes to its fixed text, its tampered markers, what its bytes hide
// from the check, and the status all that gives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audit/analysis/file_analysis.h"
#include "audit/analysis/file_digest.h"
#include "audit/analysis/hidden_text.h"
#include "audit/analysis/structure_comparison.h"
#include "audit/analysis/template_check.h"
#include "platform/whole_file.h"

// What an audit found, worst last: hidden text outranks every finding
// but an unreadable file; a skipped file was not audited at all.
enum class Status { kClean, kLimits, kChanged, kLimitsAndChanged, kHidden, kUnreadable, kSkipped };
constexpr int kStatusCount = static_cast<int>(Status::kSkipped) + 1;

// "clean", "limits", "changed", "limits-and-changed", "hidden",
// "unreadable", "skipped".
const char* statusName(Status status);

// What a status means for the staff, in a sentence.
const char* statusMeaning(Status status);

// A violation with the submission's line it is about.
struct ReportedViolation {
    int32_t line;          ///< as the examinee's tool numbers it (its message says so too)
    int sourceLine;        ///< the line in the file, as an editor counts it
    std::string message;   ///< GBK, without its newline
    std::string lineText;  ///< that line's bytes, without its newline; of a line read in pieces, the piece's
    int place = -1;        ///< its place in SubmissionResult::violationPlaces; -1 for none
};

// A marked place that holds violations, as the file's lines.
struct ReportedPlace {
    int firstLine;  ///< its first line in the file (the marker's), as an editor counts it
    int lastLine;   ///< its last (a region's End, a slot's line)
    std::vector<int> countedLines;  ///< the lines its line limit counts, ascending
};

// A line of a difference block.
struct ReportedLine {
    int formLine;          ///< its number in the distributable form
    int sourceLine;        ///< submission: its line in the file (0: an empty line a region added)
    int maskedLine;        ///< submission: its line in the masked copy (0: the copy leaves it out)
    std::string text;      ///< its bytes in the form, without the newline
};

// A block of differing lines with a common line of context before and
// after where there is one; start is the first line's number in the
// form, or the number of the line before an empty side.
struct ReportedBlock {
    bool contextBefore;  ///< each side's first line is the common line before
    bool contextAfter;   ///< each side's last line is the common line after
    int templateStart;
    std::vector<ReportedLine> templateLines;
    int submissionStart;
    std::vector<ReportedLine> submissionLines;
    /// The block vanishes once the submission is read as UTF-8: the text
    /// is the template's, its bytes another encoding's.
    bool encodingOnly = false;
};

struct SubmissionResult {
    std::string path;     ///< as found, bytes
    Status status = Status::kClean;
    std::string reason;   ///< why it is unreadable or was skipped
    std::vector<ReportedViolation> violations;
    /// The places the violations are in, each once, in the file's order.
    std::vector<ReportedPlace> violationPlaces;
    std::vector<ReportedBlock> differences;
    std::vector<StructureFinding> structure;
    std::vector<Flag> flags;
    std::vector<HiddenLine> hidden;  ///< what the examinee's tool never sees
    /// What the check would report beyond violations if it saw the hidden
    /// bytes; numbered as the check would number the lines then.
    std::vector<ReportedViolation> hiddenViolations;
    bool utf8 = false;    ///< its lines read as UTF-8, not GBK
    int blankPlaces = 0;  ///< marked places left as distributed (FileAnalysis::blankPlaces)
    /// The file's bytes, where AuditTemplate::keepBytes asks for them.
    std::string bytes;
    /// The examinee's code, place by place, where the template asks for it,
    /// numbered as the template's places (kNotAPlace: a place the
    /// submission added, which is a change to the fixed text).
    std::vector<CodeLine> code;
    bool codeCut = false;  ///< code past kMostCodeKept was left out
    FileDigest digest;     ///< of the file's bytes, where they were read

    bool needsALook() const { return status != Status::kClean || !flags.empty(); }
    // Every difference, and there is one at least, is one of encoding only.
    bool onlyEncodingDiffers() const;
    size_t encodingOnlyBlocks() const;
};

// The place of code in a marked place the template does not have.
constexpr int32_t kNotAPlace = -1;

// What every submission is compared with.
struct AuditTemplate {
    const TemplateCheck* check;
    std::vector<int> formLineOfPassLine;  ///< by pass line: its first line in the form, or 0
    bool keepCode = false;  ///< each result keeps the examinee's code (SubmissionResult::code)
    bool keepBytes = false;  ///< each result keeps the file's bytes (SubmissionResult::bytes)
};

AuditTemplate auditTemplateOf(const TemplateCheck* check);

// The memory a thread keeps for the next file's bytes; a larger file's
// memory is given back after it.
constexpr size_t kKeptFileMemory = 256 * 1024;

// What one job audits in, made once (it is large: allocate it) and used
// again for each of its files, by one thread at a time: the memory a file
// is read into (taken through the gate its owner sets) and the pass's
// buffers. Its owner destroys it when the job ends, on the job's thread.
struct AuditWorkspace {
    WholeFile file;
    PassBuffers pass;
};

// Audits the file at path, read into workspace->file (kept up to
// kKeptFileMemory for the next), taking what the audit holds from account.
// With seen (what was found at path), only that file is read: a link, a
// pipe or another file put there since is unreadable, with what it is, and
// never read. What the result holds stays taken (heldBytes) until the
// caller gives it back; a file that does not fit is unreadable with
// tooLarge set.
struct AuditedSubmission {
    SubmissionResult result;
    uint64_t heldBytes = 0;  ///< taken from the account for what the result holds
    bool tooLarge = false;   ///< unreadable: it did not fit the memory it was given
};
AuditedSubmission auditSubmission(const std::string& path, const SeenFile* seen,
                                 const AuditTemplate& auditTemplate, MemoryAccount* account,
                                 AuditWorkspace* workspace);

// The same for bytes already read, which the caller holds, within a budget
// and with buffers of its own.
SubmissionResult auditSubmissionBytes(const std::string& path, std::string_view raw,
                                      const AuditTemplate& auditTemplate, uint64_t budget);
