// A submission's lines as the examinee wrote them (indentation, blanks
// and tabs), read again from its file for the HTML report: the cohort
// keeps only the code, blanks at both ends left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audit/similar/similar_evidence.h"

// The most bytes of a file read again to be shown as written.
constexpr uint64_t kMostBytesShown = 8u << 20;

class WrittenLines {
public:
    // Reads the file of evidence again: true where it still holds the
    // bytes the run compared (the same digest, at most kMostBytesShown);
    // else it holds no line, and the report shows the code as kept.
    bool read(const SubmissionEvidence& evidence);

    bool asWritten() const { return asWritten_; }
    // Line number (from 1) as written; "" past the last.
    std::string_view line(int number) const {
        return number >= 1 && static_cast<size_t>(number) <= lines_.size() ? lines_[number - 1]
                                                                          : std::string_view();
    }
    const std::vector<std::string_view>& lines() const { return lines_; }

private:
    std::string bytes_;
    std::vector<std::string_view> lines_;
    bool asWritten_ = false;
};
