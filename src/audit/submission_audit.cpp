/*
 * Audits one submission against a template: it reads the file within a byte budget, analyses it,
 * diffs its form text against the template's, aligns its markers with the template's to report
 * changed limits, and looks for lines hidden from the examinee's tool. Each stage gets what is
 * left of the budget after what earlier stages hold, and any stage that runs out, or a bad_alloc
 * anywhere, turns the result into an unreadable one with a reason. The status then ranks hidden
 * lines first, then limit violations and changes together, then each alone.
 */
#include "audit/submission_audit.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

#include "audit/text_encoding.h"
#include "compare/text_comparison.h"
#include "platform/whole_file.h"

namespace {

// A limit as the marker writes it.
std::string regionLimits(const MarkedLine& marker) {
    // limits[0] is the line count and limits[1] the line length, so a region with limits {20, 80}
    // reads "lines<=20, lineLen<=80".
    return "lines<=" + std::to_string(marker.limits[0]) + ", lineLen<=" +
           std::to_string(marker.limits[1]);
}

const char* markerName(MarkerKind kind) {
    switch (kind) {
    case kRegionBeginLine: return "region Begin";
    case kRegionEndLine: return "region End";
    case kLineSlotMarker: return "line slot marker";
    case kInlineSlotLine: return "inline slot marker";
    case kEndMarkerLine: return "end marker";
    }
    // Reached only for a kind outside the listed ones.
    return "marker";
}

// Holds references to the template, the analysis and the caller's findings vector, so all three
// must outlive a run(); run() only appends findings.
class StructureComparison {
public:
    StructureComparison(const AuditTemplate& auditTemplate, const FileAnalysis& submission,
                        std::vector<StructureFinding>* findings)
        : template_(auditTemplate), submission_(submission), findings_(*findings) {}

    void run() {
        const std::vector<MarkedLine>& expected = template_.check->analysis.markers;
        const std::vector<MarkedLine>& found = submission_.markers;
        std::vector<int> expectedKinds, foundKinds;
        for (const MarkedLine& marker : expected) expectedKinds.push_back(marker.kind);
        for (const MarkedLine& marker : found) foundKinds.push_back(marker.kind);
        // The markers aligned by kind, as lines are by the comparer.
        std::vector<LineChange> changes = diffLineIds(expectedKinds, foundKinds);
        int i = 0, j = 0;
        for (const LineChange& change : changes) {
            while (i < change.first.begin) compareLimits(expected[i++], found[j++]);
            for (; i < change.first.end; ++i) missing(expected[i]);
            for (; j < change.second.end; ++j) added(found[j]);
        }
        while (i < static_cast<int>(expected.size())) compareLimits(expected[i++], found[j++]);
    }

private:
    // Maps a marker's pass line to its 1-based template form line; lines past the table give 0, as
    // do pass lines no form line produced.
    int templateLine(const MarkedLine& marker) const {
        return marker.line < static_cast<int32_t>(template_.formLineOfPassLine.size())
                   ? template_.formLineOfPassLine[marker.line]
                   : 0;
    }

    void finding(const char* kind, int line, int templateLine, std::string message) {
        findings_.push_back({kind, line, templateLine, std::move(message)});
    }

    // A missing marker has no submission line, so its line is 0 and only the template line is
    // given.
    void missing(const MarkedLine& marker) {
        finding("missing", 0, templateLine(marker),
                "template line " + std::to_string(templateLine(marker)) + ": " +
                    markerName(marker.kind) + " missing");
    }

    // An added marker has no template counterpart, so its template line is 0.
    void added(const MarkedLine& marker) {
        finding("added", marker.sourceLine, 0,
                "line " + std::to_string(marker.sourceLine) + ": " + markerName(marker.kind) +
                    " added");
    }

    // Only region Begin lines and the two slot kinds carry limits; End and end markers are matched
    // but never compared.
    void compareLimits(const MarkedLine& expected, const MarkedLine& found) {
        if (expected.kind == kRegionBeginLine) {
            compareRegion(expected, found);
        } else if (expected.kind == kLineSlotMarker || expected.kind == kInlineSlotLine) {
            compareSlot(expected, found);
        }
    }

    void changed(const MarkedLine& expected, const MarkedLine& found, const char* what,
                 const std::string& was, const std::string& is, int32_t from, int32_t to) {
        // Callers call this only when the values differ, so from equal to never labels a change.
        const char* kind = to > from ? "limit-raised" : "limit-lowered";
        finding(kind, found.sourceLine, templateLine(expected),
                "line " + std::to_string(found.sourceLine) + ": " + what + " " +
                    (to > from ? "raised" : "lowered") + " from " + was + " to " + is);
    }

    void compareRegion(const MarkedLine& expected, const MarkedLine& found) {
        // Two clause values mean both limits, lines and line length, are present.
        bool expectedLimits = expected.clauseValues == 2;
        bool foundLimits = found.clauseValues == 2;
        std::string line = "line " + std::to_string(found.sourceLine) + ": ";
        if (expectedLimits && !foundLimits) {
            finding("limits-removed", found.sourceLine, templateLine(expected),
                    line + "region limits removed (the template has " + regionLimits(expected) + ")");
        } else if (!expectedLimits && foundLimits) {
            finding("limits-added", found.sourceLine, templateLine(expected),
                    line + "region limits added (" + regionLimits(found) + ")");
        } else if (expectedLimits) {
            if (expected.limits[0] != found.limits[0])
                changed(expected, found, "region limit",
                        "lines<=" + std::to_string(expected.limits[0]),
                        "lines<=" + std::to_string(found.limits[0]), expected.limits[0],
                        found.limits[0]);
            if (expected.limits[1] != found.limits[1])
                changed(expected, found, "region line length limit",
                        "lineLen<=" + std::to_string(expected.limits[1]),
                        "lineLen<=" + std::to_string(found.limits[1]), expected.limits[1],
                        found.limits[1]);
        }
    }

    void compareSlot(const MarkedLine& expected, const MarkedLine& found) {
        const char* what = expected.kind == kLineSlotMarker ? "line slot limit" : "inline slot limit";
        std::string line = "line " + std::to_string(found.sourceLine) + ": ";
        // A slot carries one value, its length; a slot without limits on both sides gives no
        // finding.
        if (expected.clauseValues == 1 && found.clauseValues == 0) {
            finding("limits-removed", found.sourceLine, templateLine(expected),
                    line + what + " removed (the template has length<=" +
                        std::to_string(expected.limits[0]) + ")");
        } else if (expected.clauseValues == 0 && found.clauseValues == 1) {
            finding("limits-added", found.sourceLine, templateLine(expected),
                    line + what + " added (length<=" + std::to_string(found.limits[0]) + ")");
        } else if (expected.clauseValues == 1 && expected.limits[0] != found.limits[0]) {
            changed(expected, found, what, "length<=" + std::to_string(expected.limits[0]),
                    "length<=" + std::to_string(found.limits[0]), expected.limits[0],
                    found.limits[0]);
        }
    }

    const AuditTemplate& template_;
    const FileAnalysis& submission_;
    std::vector<StructureFinding>& findings_;
};

std::vector<ReportedViolation> reported(const FileAnalysis& analysis,
                                        const std::vector<CheckViolation>& violations) {
    std::vector<ReportedViolation> lines;
    for (const CheckViolation& violation : violations) {
        // Violations arrive by pass line and are reported with the source line they came from and
        // that line's text.
        int sourceLine = analysis.sourceLineOfPassLine(violation.line);
        lines.push_back({violation.line, sourceLine, violation.message,
                         std::string(analysis.sourceLineText(sourceLine))});
    }
    return lines;
}

// What the examinee's tool cannot see, and the limits measured with it.
// Returns false where measuring takes more than budget bytes.
bool collectHidden(std::string_view raw, const FileAnalysis& analysis, uint64_t budget,
                   PassBuffers* buffers, SubmissionResult* result) {
    result->hidden = findHiddenLines(raw, analysis);
    // With nothing hidden, the measuring pass is skipped and always succeeds.
    if (result->hidden.empty()) return true;
    FileAnalysis revealed;
    std::vector<CheckViolation> more;
    if (!violationsWithHiddenBytes(raw, analysis, budget, buffers, &revealed, &more)) return false;
    // These violations are placed through the revealed analysis, whose lines include the hidden
    // bytes.
    result->hiddenViolations = reported(revealed, more);
    return true;
}

ReportedLine templateLine(const TextLines& lines, int index) {
    // Template lines are numbered from 1 and have no source or masked line, so both stay 0.
    return {index + 1, 0, 0, std::string(lines.line(index))};
}

ReportedLine submissionLine(const TextLines& lines, const FileAnalysis& analysis, int index) {
    // A form line records where it came from in the submission, so each reported line carries its
    // source and masked line too.
    const FormLine& origin = analysis.formLines[index];
    return {index + 1, origin.sourceLine, origin.maskedLine, std::string(lines.line(index))};
}

// Whether the block's lines on both sides are the same under the blank
// rules once the submission's, UTF-8, are written in GBK (without the
// byte-order mark that may open the file).
bool vanishesAsUtf8(const TextComparison& comparison, const DiffBlock& block) {
    // Blocks of unequal length cannot be an encoding change line for line.
    if (block.first.end - block.first.begin != block.second.end - block.second.begin) return false;
    std::string converted;
    for (int i = 0; i < block.first.end - block.first.begin; ++i) {
        std::string_view line = comparison.second.line(block.second.begin + i);
        // The byte-order mark can open only the first line of the file, so it is stripped there
        // alone.
        if (block.second.begin + i == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        converted.clear();
        // A line that cannot be written in GBK keeps the block a real difference.
        if (!convertUtf8ToGbk(line, &converted)) return false;
        if (!sameIgnoringBlanks(comparison.first.line(block.first.begin + i), converted))
            return false;
    }
    return true;
}

void collectDifferences(const TextComparison& comparison, const FileAnalysis& analysis,
                        SubmissionResult* result) {
    for (const DiffBlock& block : comparison.blocks) {
        ReportedBlock reported;
        reported.contextBefore = block.contextBefore;
        reported.contextAfter = block.contextAfter;
        // A non-empty side starts at its first line numbered from 1: [4, 6) gives 5; an empty side
        // gives begin, so [4, 4) gives 4, the line the other side's lines follow.
        reported.templateStart = block.first.begin + (block.first.end > block.first.begin ? 1 : 0);
        reported.submissionStart =
            block.second.begin + (block.second.end > block.second.begin ? 1 : 0);
        for (int i = block.first.begin; i < block.first.end; ++i)
            reported.templateLines.push_back(templateLine(comparison.first, i));
        for (int i = block.second.begin; i < block.second.end; ++i)
            reported.submissionLines.push_back(submissionLine(comparison.second, analysis, i));
        // Only UTF-8 submissions are checked, since only they were converted to compare.
        reported.encodingOnly = analysis.utf8 && vanishesAsUtf8(comparison, block);
        result->differences.push_back(std::move(reported));
    }
}

Status statusOf(bool hidden, bool violations, bool changed) {
    if (hidden) return Status::kHidden;
    if (violations && changed) return Status::kLimitsAndChanged;
    if (violations) return Status::kLimits;
    if (changed) return Status::kChanged;
    return Status::kClean;
}

void unreadable(SubmissionResult* result, std::string reason) {
    result->status = Status::kUnreadable;
    result->reason = std::move(reason);
}

// The message is copied into the returned string while the lock is still held, so another thread's
// call cannot overwrite it first.
std::string describeError(int error) {
    // strerror is not safe on several threads at once.
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    return strerror(error);
}

}  // namespace

const char* statusName(Status status) {
    switch (status) {
    case Status::kClean: return "clean";
    case Status::kLimits: return "limits";
    case Status::kChanged: return "changed";
    case Status::kLimitsAndChanged: return "limits-and-changed";
    case Status::kHidden: return "hidden";
    case Status::kUnreadable: return "unreadable";
    case Status::kSkipped: return "skipped";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

size_t SubmissionResult::encodingOnlyBlocks() const {
    size_t count = 0;
    // Each block adds 1 when it is encoding-only and 0 otherwise.
    for (const ReportedBlock& block : differences) count += block.encodingOnly;
    return count;
}

bool SubmissionResult::onlyEncodingDiffers() const {
    // A submission with no differences does not count as differing only in encoding.
    return !differences.empty() && encodingOnlyBlocks() == differences.size();
}

AuditTemplate auditTemplateOf(const TemplateCheck* check) {
    AuditTemplate auditTemplate{check, {}};
    const FileAnalysis& analysis = check->analysis;
    // One entry per pass line from 0 to passLines; entry 0 and any pass line no form line produces
    // stay 0.
    auditTemplate.formLineOfPassLine.assign(static_cast<size_t>(analysis.passLines) + 1, 0);
    for (size_t i = analysis.formLines.size(); i-- > 0;) {
        int32_t line = analysis.formLines[i].passLine;
        if (line > 0 && line <= analysis.passLines)
            auditTemplate.formLineOfPassLine[line] = static_cast<int>(i) + 1;
    }
    return auditTemplate;
}

SubmissionResult auditSubmissionBytes(const std::string& path, std::string_view raw,
                                      const AuditTemplate& auditTemplate, uint64_t budget,
                                      PassBuffers* buffers) {
    SubmissionResult result;
    result.path = path;
    try {
        FileAnalysis analysis;
        // The raw bytes are held throughout, so analysis gets the budget less their size, and 0
        // when they exceed it.
        uint64_t left = budget > raw.size() ? budget - raw.size() : 0;
        if (analyseFile(raw, left, buffers, &analysis) != AnalysisOutcome::kAnalysed) {
            unreadable(&result, "too large to audit within the memory budget");
            return result;
        }
        result.flags = analysis.flags;
        result.utf8 = analysis.utf8;
        result.violations = reported(analysis, analysis.violations);
        uint64_t held = raw.size() + analysis.text.size() + analysis.form.size();
        const std::string& templateForm = auditTemplate.check->analysis.form;
        // With a budget of 1000 and raw, text and form of 100 bytes each, held is 300 and the
        // comparison may use 700 plus the template form's size.
        TextComparison comparison =
            compareTexts(templateForm, analysis.form,
                         budget > held ? budget - held + templateForm.size() : 0);
        if (comparison.outcome != TextComparison::kCompared) {
            unreadable(&result, "too large to compare within the memory budget");
            return result;
        }
        collectDifferences(comparison, analysis, &result);
        // Structure findings are recorded but do not affect the status.
        StructureComparison(auditTemplate, analysis, &result.structure).run();
        if (!collectHidden(raw, analysis, budget > held ? budget - held : 0, buffers, &result)) {
            unreadable(&result, "too large to audit within the memory budget");
            return result;
        }
        result.status = statusOf(!result.hidden.empty(), !result.violations.empty(),
                                 !result.differences.empty());
    } catch (const std::bad_alloc&) {
        // A fresh result, so nothing partly filled before memory ran out is reported.
        SubmissionResult refused;
        refused.path = path;
        unreadable(&refused, "too large: memory ran out");
        return refused;
    }
    return result;
}

SubmissionResult auditSubmission(const std::string& path, const AuditTemplate& auditTemplate,
                                 uint64_t budget, AuditBuffers* buffers) {
    WholeFile& file = buffers->file;
    // Cleared so that a failure which sets no errno reads as plain "cannot read" rather than an
    // earlier call's error.
    errno = 0;
    WholeFile::Outcome outcome = file.read(path.c_str(), budget);
    if (outcome != WholeFile::kRead) {
        // Taken at once, before later calls can change errno.
        int error = errno;
        SubmissionResult result;
        result.path = path;
        if (outcome == WholeFile::kTooLarge)
            unreadable(&result, "too large to audit within the memory budget");
        else
            unreadable(&result, error != 0 ? "cannot read: " + describeError(error) : "cannot read");
        return result;
    }
    // The bytes stay in buffers->file, which is reused for the next submission, so the result
    // keeps copies of what it reports.
    return auditSubmissionBytes(path, file.bytes(), auditTemplate, budget, &buffers->pass);
}
