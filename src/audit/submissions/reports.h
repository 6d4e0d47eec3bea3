// The reports of a batch audit: a line per submission at the terminal,
// CSV and JSON Lines. Each takes the submissions one at a time, in the
// report's order, and keeps none of them.
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>
#include <map>
#include <memory>
#include <string>

#include "audit/analysis/submission_audit.h"
#include "audit/output/report_file.h"

class ReportWriter {
public:
    virtual ~ReportWriter() = default;
    virtual void add(const SubmissionResult& result) = 0;
};

// One line per submission: status, counts, flags, path; under it, its
// hidden lines. Safe to show on a terminal wherever it is written.
std::unique_ptr<ReportWriter> terminalReport(ReportStream* out);

// RFC 4180, UTF-8, a header row; the columns are in the README.
std::unique_ptr<ReportWriter> csvReport(ReportStream* out);

// JSON Lines: one object per submission.
std::unique_ptr<ReportWriter> jsonReport(ReportStream* out);

// The counts of a batch, by status.
struct Tally {
    std::map<Status, int> byStatus;
    int flagged = 0;
    int total = 0;         ///< submissions audited
    int needingALook = 0;
    int skipped = 0;       ///< files met that are no submissions
    int blankPlaces = 0;   ///< places left as distributed, in every submission
    int withBlankPlaces = 0;  ///< submissions with one at least

    void add(const SubmissionResult& result);
    // "40 submissions: 30 clean, 5 limits, ...; 2 with flags; 10 to look
    // at; 7 blank places in 4 submissions", and "; 1 file skipped" where
    // files were.
    std::string describe() const;
};

// The submission as one JSON object, written piece by piece to out;
// lossless: a text that does not convert exactly to UTF-8 carries its
// bytes in hexadecimal beside it.
void writeJsonLine(const SubmissionResult& result,
                   const std::function<void(std::string_view)>& out);

// The same as one string.
std::string jsonLine(const SubmissionResult& result);

// "nul:3,utf8:1", or "-" where there are none.
std::string flagList(const std::vector<Flag>& flags);

// The words that open a violation found with the hidden bytes counted.
extern const char kWithHiddenBytes[];

// "line 12, hidden after a NUL: return 1060;", the hidden bytes cut
// after `most` bytes (never inside a character) and marked so.
std::string hiddenLineInWords(const HiddenLine& hidden, bool utf8File, size_t most);

// The submission's first finding in words (UTF-8): what hides, else its
// first violation, difference or structure finding; why it is unreadable
// or skipped; "" where there is none.
std::string firstFinding(const SubmissionResult& result);
