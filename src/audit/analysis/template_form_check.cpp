#include "audit/analysis/template_form_check.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audit/analysis/pass_in_memory.h"
#include "audit/analysis/text_encoding.h"
#include "compare/text_comparison.h"
#include "platform/text_bytes.h"
#include "texts/texts.h"

namespace {

// Where the examinee's tool counts the region lines its line limit counts
// (as it would count them under a limit): by pass line.
struct CountedLines {
    std::vector<bool> counted;
};

void noteCountedLine(void* context, const CodeEvent* event) {
    std::vector<bool>& counted = static_cast<CountedLines*>(context)->counted;
    if (event->kind == kRegionCode && event->counted && event->lineNumber > 0 &&
        static_cast<size_t>(event->lineNumber) < counted.size())
        counted[static_cast<size_t>(event->lineNumber)] = true;
}

bool discardBytes(void*, const char*, size_t) {
    return true;
}

// Runs the pass over the file's text again, told only of the code in its
// places, for which region lines it counts.
std::vector<bool> countedRegionLines(const FileAnalysis& analysis) {
    CountedLines lines = {std::vector<bool>(static_cast<size_t>(analysis.passLines) + 2, false)};
    PassObserver observer = {&lines, nullptr, nullptr, nullptr, noteCountedLine, nullptr};
    const PassOptions options = {&observer, true};
    PassOutcome outcome = {0, 0};
    std::unique_ptr<PassBuffers> buffers(new PassBuffers);
    runPassInMemory(buffers.get(), analysis.text, options, discardBytes, nullptr, &outcome);
    return lines.counted;
}

// Whether a line holds anything but blanks and its newline.
bool holdsCode(std::string_view line) {
    for (char c : line)
        if (!isBlank(c) && c != '\n') return true;
    return false;
}

void warning(TemplateCheck* check, int line, std::string message) {
    check->warnings.push_back({line, std::move(message)});
}

void difference(TemplateCheck* check, int line, std::string message) {
    check->formDifferences.push_back({line, std::move(message)});
}

// A region holds its line limit's number of empty lines in the form;
// its reference code is counted as the examinee's tool counts it.
void describeRegion(const MarkedLine& begin, const std::vector<bool>& marked,
                    const std::vector<bool>& counted, TemplateCheck* check) {
    const FileAnalysis& analysis = check->analysis;
    int lines = 0;
    int withCode = 0;
    int countedLines = 0;
    for (int32_t line = begin.line + 1; line <= analysis.passLines; ++line) {
        if (marked[line]) break;
        ++lines;
        if (holdsCode(analysis.passLineText(line))) ++withCode;
        if (counted[line]) ++countedLines;
    }
    if (lines == begin.emptyLines && withCode == 0) return;
    auto emptyLines = [](int count) {
        return std::to_string(count) + " empty line" + (count == 1 ? "" : "s");
    };
    // Why the form holds as many as it does: the region's line limit.
    const std::string limit = "lines<=" + std::to_string(begin.limits[0]);
    const std::string why =
        begin.clauseValues < 2 ? ", as the examinee's tool gives a region whose limits do not read"
        : begin.emptyLines == begin.limits[0]
            ? ", as many as the region's line limit (" + limit + ")"
            : ", the most the examinee's tool gives a region, whatever its line limit (" + limit + ")";
    if (withCode == 0) {
        difference(check, begin.sourceLine, "the region holds " + emptyLines(lines) +
                                         "; its distributable form holds " +
                                         std::to_string(begin.emptyLines) + why);
        return;
    }
    std::string counting =
        lines == 1 ? (countedLines == 1 ? "the examinee's tool counts it"
                                        : "the examinee's tool does not count it")
                   : "the examinee's tool counts " + std::to_string(countedLines) + " of them";
    difference(check, begin.sourceLine,
               "the region holds reference code, " + std::to_string(lines) + " line" +
                   (lines == 1 ? "" : "s") + " (" + counting +
                   "); its distributable form holds " + emptyLines(begin.emptyLines) +
                   (lines == 1 ? " in its place" : " in their place") + why);
}

}  // namespace

// Whether the file compares clean with its form, and where not.
void compareWithForm(TemplateCheck* check) {
    const FileAnalysis& analysis = check->analysis;
    TextComparison comparison =
        compareTexts(analysis.text, analysis.form, UINT64_MAX);
    check->distributable =
        comparison.outcome == TextComparison::kCompared && comparison.blocks.empty();
    if (check->distributable) return;
    std::vector<bool> marked(static_cast<size_t>(analysis.passLines) + 2, false);
    for (const MarkedLine& marker : analysis.markers) marked[marker.line] = true;
    std::vector<bool> counted = countedRegionLines(analysis);
    for (const MarkedLine& marker : analysis.markers) {
        if (marker.kind == kRegionBeginLine) describeRegion(marker, marked, counted, check);
        if (marker.kind == kLineSlotMarker && marker.slotLine > 0 && !marker.holdsPlaceholder)
            difference(check, analysis.sourceLineOfPassLine(marker.slotLine), "the slot line holds code, not the placeholder");
        if (marker.kind == kInlineSlotLine && !marker.holdsPlaceholder)
            difference(check, marker.sourceLine, "the inline slot holds code, not the placeholder");
    }
    if (!check->formDifferences.empty()) return;
    for (const DiffBlock& block : comparison.blocks)
        difference(check, block.first.begin + 1, "differs from the distributable form");
}

// The form as examinees get it, checked by the examinee's tool as it
// stands: what an examinee who leaves a place as it is will be shown.
bool checkUntouchedForm(uint64_t budget, int endMarkerSlotLine, TemplateCheck* check) {
    const FileAnalysis& analysis = check->analysis;
    FileAnalysis form;
    if (analyseFile(analysis.form, budget, &form) != AnalysisOutcome::kAnalysed)
        return false;
    for (const CheckViolation& violation : form.violations) {
        int formLine = form.sourceLineOfPassLine(violation.line);
        if (formLine < 1 || formLine > static_cast<int>(analysis.formLines.size())) continue;
        int sourceLine = analysis.formLines[static_cast<size_t>(formLine) - 1].sourceLine;
        // That slot is a problem already: its line is the end marker's.
        if (sourceLine == endMarkerSlotLine) continue;
        bool lineEnd = !form.passLineText(violation.line).empty() &&
                       form.passLineText(violation.line).back() == '\n';
        const TemplatePlace* slot = nullptr;
        for (const TemplatePlace& place : check->places)
            if ((place.kind == kLineSlotMarker && place.closingLine == sourceLine) ||
                (place.kind == kInlineSlotLine && place.line == sourceLine))
                slot = &place;
        if (slot == nullptr) {
            warning(check, sourceLine, "the untouched template gives a violation here: " +
                                    gbkToUtf8(violation.message));
            continue;
        }
        bool lineSlot = slot->kind == kLineSlotMarker;
        int length = static_cast<int>(std::string_view(kPlaceholder).size()) + (lineSlot && lineEnd ? 1 : 0);
        warning(check, sourceLine,
                "an examinee who leaves this slot as it is will see a violation: the "
                "placeholder" + std::string(lineSlot && lineEnd ? " and its line end count " : " counts ") +
                    std::to_string(length) + ", over the limit of " +
                    std::to_string(slot->limits[0]) + ". A slot left blank then counts as a "
                    "violation, which may be what you intend (a slot that must be filled in); "
                    "if not, a limit of " + std::to_string(length) + " or more lets the "
                    "placeholder through");
    }
    return true;
}
