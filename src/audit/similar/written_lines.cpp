#include "audit/similar/written_lines.h"

#include "audit/analysis/file_digest.h"
#include "audit/output/file_lines.h"
#include "platform/whole_file.h"

bool WrittenLines::read(const SubmissionEvidence& evidence) {
    asWritten_ = false;
    lines_.clear();
    bytes_.clear();
    WholeFile file;
    if (file.read(evidence.path.c_str(), kMostBytesShown) != WholeFile::kRead) return false;
    // Changed since the run read it: what is there now is not what was
    // compared, and is not shown as if it were.
    if (!digestOf(file.bytes()).sameAs(evidence.digest)) return false;
    bytes_.assign(file.bytes());
    lines_ = fileLines(bytes_);
    asWritten_ = true;
    return true;
}
