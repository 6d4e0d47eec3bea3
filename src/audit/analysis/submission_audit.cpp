#include "audit/analysis/submission_audit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>

#include "audit/analysis/structure_comparison.h"
#include "audit/analysis/text_encoding.h"
#include "compare/text_comparison.h"
#include "platform/error_text.h"
#include "platform/gbk_conversion.h"
#include "platform/whole_file.h"

namespace {


// The span of spans (in order, apart) that holds line; {0, 0} for none.
std::pair<int32_t, int32_t> spanHolding(const std::vector<std::pair<int32_t, int32_t>>& spans, int32_t line) {
    auto after = std::upper_bound(spans.begin(), spans.end(), line,
                                  [](int32_t l, const std::pair<int32_t, int32_t>& span) { return l < span.first; });
    if (after == spans.begin() || std::prev(after)->second < line) return {0, 0};
    return *std::prev(after);
}

// The violations as reports show them, each with the text the check read
// when it found it: its line, or for a line read in pieces that piece
// alone, so that what reports hold grows with the file and no faster;
// what they hold is taken from kept; with places, each violation's marked
// place, each place once. Returns false where that does not fit.
bool reported(const FileAnalysis& analysis, const std::vector<CheckViolation>& violations,
              MemoryCharge* kept, std::vector<ReportedViolation>* lines,
              std::vector<ReportedPlace>* places = nullptr) {
    std::map<int, int> placeAt;  // a place's first line: its index in places
    const FileAnalysis::PlaceSpans spans = places != nullptr ? analysis.placeSpans() : FileAnalysis::PlaceSpans();
    for (const CheckViolation& violation : violations) {
        int sourceLine = analysis.sourceLineOfPassLine(violation.line);
        std::string_view text = analysis.pieceText(violation.line);
        if (!kept->take(vectorBytes<ReportedViolation>(1) + stringBytes(violation.message.size()) +
                        stringBytes(text.size())))
            return false;
        ReportedViolation reported{violation.line, sourceLine, violation.message, std::string(text)};
        auto [first, last] = spanHolding(spans.slots, violation.line);
        if (first == 0) std::tie(first, last) = spanHolding(spans.regions, violation.line);
        if (first > 0) {
            const int firstLine = analysis.sourceLineOfPassLine(first);
            auto known = placeAt.find(firstLine);
            if (known == placeAt.end()) {
                if (!kept->take(vectorBytes<ReportedPlace>(1))) return false;
                ReportedPlace place{firstLine, analysis.sourceLineOfPassLine(last), {}};
                auto counted = std::lower_bound(analysis.countedLines.begin(), analysis.countedLines.end(), first);
                for (; counted != analysis.countedLines.end() && *counted <= last; ++counted) {
                    if (!kept->take(vectorBytes<int>(1))) return false;
                    place.countedLines.push_back(analysis.sourceLineOfPassLine(*counted));
                }
                places->push_back(std::move(place));
                known = placeAt.emplace(firstLine, static_cast<int>(places->size()) - 1).first;
            }
            reported.place = known->second;
        }
        lines->push_back(std::move(reported));
    }
    return true;
}

// What the examinee's tool cannot see, and the limits measured with it;
// the hidden lines are kept, the measuring's analysis is working memory.
// Returns false where either does not fit.
bool collectHidden(std::string_view raw, const FileAnalysis& analysis, MemoryCharge* working,
                   MemoryCharge* kept, PassBuffers* buffers, SubmissionResult* result) {
    if (!findHiddenLines(raw, analysis, kept, &result->hidden)) return false;
    if (result->hidden.empty()) return true;
    FileAnalysis revealed;
    std::vector<CheckViolation> more;
    return violationsWithHiddenBytes(raw, analysis, working, buffers, &revealed, &more) &&
           reported(revealed, more, kept, &result->hiddenViolations);
}

// A line of a block, its text's bytes taken from kept.
bool addLine(ReportedLine line, MemoryCharge* kept, std::vector<ReportedLine>* lines) {
    if (!kept->take(vectorBytes<ReportedLine>(1) + stringBytes(line.text.size()))) return false;
    lines->push_back(std::move(line));
    return true;
}

// Whether the block's lines on both sides are the same under the blank
// rules once the submission's, UTF-8, are written in GBK (without the
// byte-order mark that may open the file).
bool vanishesAsUtf8(const TextComparison& comparison, const DiffBlock& block) {
    if (block.first.end - block.first.begin != block.second.end - block.second.begin) return false;
    std::string converted;
    for (int i = 0; i < block.first.end - block.first.begin; ++i) {
        std::string_view line = comparison.second.line(block.second.begin + i);
        if (block.second.begin + i == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        converted.clear();
        if (!convertUtf8ToGbk(line, &converted)) return false;
        if (!sameIgnoringBlanks(comparison.first.line(block.first.begin + i), converted))
            return false;
    }
    return true;
}

bool collectDifferences(const TextComparison& comparison, const FileAnalysis& analysis,
                        MemoryCharge* kept, SubmissionResult* result) {
    for (const DiffBlock& block : comparison.blocks) {
        if (!kept->take(vectorBytes<ReportedBlock>(1))) return false;
        ReportedBlock reported;
        reported.contextBefore = block.contextBefore;
        reported.contextAfter = block.contextAfter;
        reported.templateStart = block.first.begin + (block.first.end > block.first.begin ? 1 : 0);
        reported.submissionStart =
            block.second.begin + (block.second.end > block.second.begin ? 1 : 0);
        for (int i = block.first.begin; i < block.first.end; ++i)
            if (!addLine({i + 1, 0, 0, std::string(comparison.first.line(i))}, kept,
                         &reported.templateLines))
                return false;
        for (int i = block.second.begin; i < block.second.end; ++i) {
            const FormLine& origin = analysis.formLines[static_cast<size_t>(i)];
            if (!addLine({i + 1, origin.sourceLine, origin.maskedLine,
                          std::string(comparison.second.line(i))},
                         kept, &reported.submissionLines))
                return false;
        }
        reported.encodingOnly = analysis.utf8 && vanishesAsUtf8(comparison, block);
        result->differences.push_back(std::move(reported));
    }
    return true;
}

Status statusOf(bool hidden, bool violations, bool changed) {
    if (hidden) return Status::kHidden;
    if (violations && changed) return Status::kLimitsAndChanged;
    if (violations) return Status::kLimits;
    if (changed) return Status::kChanged;
    return Status::kClean;
}

// Why a file is not audited when something else stands where it was found.
std::string changedReason(SeenFileChange change) {
    switch (change) {
    case SeenFileChange::kLink:
        return "not audited: a symbolic link was put in its place after it was found (links are not followed)";
    case SeenFileChange::kNotPlain:
        return "not audited: a pipe, socket, device or folder was put in its place after it was found";
    case SeenFileChange::kReplaced:
    case SeenFileChange::kNone: break;
    }
    return "not audited: another file was put in its place after it was found";
}

void unreadable(SubmissionResult* result, std::string reason) {
    result->status = Status::kUnreadable;
    result->reason = std::move(reason);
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
    return "?";
}

const char* statusMeaning(Status status) {
    switch (status) {
    case Status::kClean: return "No violation and no change to the fixed text: nothing to look at, unless it has flags.";
    case Status::kLimits: return "Code in a marked place breaks its limits, exactly as the examinee's tool reports it.";
    case Status::kChanged: return "The fixed text differs from the template's, or code in a place changes it for a compiler (a line splice, an open comment, a preprocessor line, a lone CR); a block that differs only in encoding is marked so.";
    case Status::kLimitsAndChanged: return "Both: limits broken and fixed text changed.";
    case Status::kHidden: return "Bytes the examinee's tool never sees hold code or text: this outranks every other finding.";
    case Status::kUnreadable: return "The file could not be read, is too large for the memory given, or something else was put in its place after it was found: the reason says which.";
    case Status::kSkipped: return "Not a submission (another kind of file, a masked copy, a link): the reason says why.";
    }
    return "";
}

size_t SubmissionResult::encodingOnlyBlocks() const {
    size_t count = 0;
    for (const ReportedBlock& block : differences) count += block.encodingOnly;
    return count;
}

bool SubmissionResult::onlyEncodingDiffers() const {
    return !differences.empty() && encodingOnlyBlocks() == differences.size();
}

AuditTemplate auditTemplateOf(const TemplateCheck* check) {
    AuditTemplate auditTemplate{check, {}};
    const FileAnalysis& analysis = check->analysis;
    auditTemplate.formLineOfPassLine.assign(static_cast<size_t>(analysis.passLines) + 1, 0);
    for (size_t i = analysis.formLines.size(); i-- > 0;) {
        int32_t line = analysis.formLines[i].passLine;
        if (line > 0 && line <= analysis.passLines)
            auditTemplate.formLineOfPassLine[line] = static_cast<int>(i) + 1;
    }
    return auditTemplate;
}

namespace {

// Numbers the places of result's code as the template's places they line
// up with; code in a place the template does not have gets kNotAPlace.
void inTemplatePlaces(const std::vector<MarkedLine>& templateMarkers, const std::vector<MarkedLine>& markers,
                      SubmissionResult* result) {
    const std::vector<int32_t> places = templatePlaces(templateMarkers, markers);
    for (CodeLine& line : result->code)
        line.place = line.place >= 0 && static_cast<size_t>(line.place) < places.size()
                         ? places[static_cast<size_t>(line.place)]
                         : kNotAPlace;
}

// Collects the findings of raw bytes into result, the pass run in buffers:
// what it keeps of them is taken from kept, what it only works with from
// working; false where either does not fit.
bool collectFindings(std::string_view raw, const AuditTemplate& auditTemplate, MemoryCharge* working,
                     MemoryCharge* kept, PassBuffers* buffers, SubmissionResult* result) {
    FileAnalysis analysis;
    if (analyseFile(raw, working, buffers, &analysis, auditTemplate.keepCode) !=
        AnalysisOutcome::kAnalysed)
        return false;
    if (auditTemplate.keepCode) {
        // The code moves into the result: what it holds is kept from now on.
        uint64_t codeBytes = vectorBytes<CodeLine>(analysis.code.size());
        for (const CodeLine& line : analysis.code) codeBytes += stringBytes(line.text.size());
        if (!kept->take(codeBytes)) return false;
        result->code = std::move(analysis.code);
        result->codeCut = analysis.codeCut;
    }
    result->flags = analysis.flags;
    result->utf8 = analysis.utf8;
    result->blankPlaces = analysis.blankPlaces();
    if (auditTemplate.keepBytes) {
        if (!kept->take(stringBytes(raw.size()))) return false;
        result->bytes = std::string(raw);
    }
    if (!reported(analysis, analysis.violations, kept, &result->violations, &result->violationPlaces)) return false;
    const std::string& templateForm = auditTemplate.check->analysis.form;
    if (!working->take(kComparisonBytesPerLine * (countLines(templateForm) + countLines(analysis.form))))
        return false;
    // Both texts are held already, and the comparison's own memory taken.
    TextComparison comparison = compareTexts(templateForm, analysis.form, UINT64_MAX);
    if (comparison.outcome != TextComparison::kCompared) return false;
    if (!collectDifferences(comparison, analysis, kept, result)) return false;
    compareStructure(auditTemplate.check->analysis.markers, auditTemplate.formLineOfPassLine,
                     analysis.markers, kept, &result->structure);
    addCodeEffects(analysis, kept, &result->structure);
    if (auditTemplate.keepCode) inTemplatePlaces(auditTemplate.check->analysis.markers, analysis.markers, result);
    if (kept->failed()) return false;
    return collectHidden(raw, analysis, working, kept, buffers, result);
}

// The audit of a file that did not fit the memory it was given.
AuditedSubmission tooLarge(std::string path) {
    AuditedSubmission audited;
    audited.result.path = std::move(path);
    unreadable(&audited.result, "too large to audit within the memory budget");
    audited.tooLarge = true;
    return audited;
}

// Audits bytes already read, which the caller holds, taking what the audit
// holds from account and running the pass in buffers.
AuditedSubmission auditReadBytes(const std::string& path, std::string_view raw,
                                 const AuditTemplate& auditTemplate, MemoryAccount* account,
                                 PassBuffers* buffers) {
    AuditedSubmission audited;
    SubmissionResult& result = audited.result;
    result.path = path;
    result.digest = digestOf(raw);
    MemoryCharge kept(account);
    try {
        MemoryCharge working(account);
        if (!collectFindings(raw, auditTemplate, &working, &kept, buffers, &result)) return tooLarge(path);
    } catch (const std::bad_alloc&) {
        return tooLarge(path);
    }
    // Code that changes the fixed text for a compiler changes it as much
    // as an edit of its bytes.
    bool effects = false;
    for (const StructureFinding& finding : result.structure)
        effects = effects || finding.kind == StructureKind::kCodeEffect;
    result.status = statusOf(!result.hidden.empty(), !result.violations.empty(),
                             !result.differences.empty() || effects);
    audited.heldBytes = kept.keep();
    return audited;
}

}  // namespace

SubmissionResult auditSubmissionBytes(const std::string& path, std::string_view raw,
                                      const AuditTemplate& auditTemplate, uint64_t budget) {
    MemoryAccount account(budget);
    std::unique_ptr<PassBuffers> buffers(new PassBuffers);
    return auditReadBytes(path, raw, auditTemplate, &account, buffers.get()).result;
}

AuditedSubmission auditSubmission(const std::string& path, const SeenFile* seen,
                                  const AuditTemplate& auditTemplate, MemoryAccount* account,
                                  AuditWorkspace* workspace) {
    WholeFile* file = &workspace->file;
    errno = 0;
    WholeFile::Outcome outcome = file->read(path.c_str(), account->budget(), seen);
    AuditedSubmission audited;
    audited.result.path = path;
    if (outcome == WholeFile::kTooLarge) {
        audited = tooLarge(path);
    } else if (outcome == WholeFile::kChanged) {
        unreadable(&audited.result, changedReason(file->changed()));
    } else if (outcome == WholeFile::kCannotOpen) {
        int error = errno;
        unreadable(&audited.result, error != 0 ? "cannot read: " + errorText(error) : "cannot read");
    } else {
        audited = auditReadBytes(path, file->bytes(), auditTemplate, account, &workspace->pass);
    }
    // A large file's memory goes back; a small one's is used for the next.
    file->trim(kKeptFileMemory);
    return audited;
}
