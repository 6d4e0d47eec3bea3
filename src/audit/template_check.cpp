/*
 * Checks a teacher's template file and gathers what is wrong with it into a TemplateCheck.
 * checkTemplate analyses the raw bytes and counts their line ends, then a TemplateChecker runs
 * over the analysis: it finds the end marker, walks the markers into places and problems, looks
 * for lines that only resemble markers, filters the reference code's violations, reports encoding
 * trouble, compares the file with its distributable form and finally analyses that form as
 * examinees receive it. The checker writes into the check it is given while reading the analysis
 * stored inside that same check. describePlace and findingPlace turn results into report text.
 */
#include "audit/template_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "audit/marker_lookalikes.h"
#include "audit/pass_in_memory.h"
#include "audit/readable_text.h"
#include "audit/text_encoding.h"
#include "check/clause_scanner.h"
#include "compare/text_comparison.h"
#include "platform/text_bytes.h"
#include "platform/text_file.h"
#include "texts/texts.h"

namespace {

// A string_view so that its size() gives the placeholder's byte length, which checkUntouchedForm
// adds to the length a slot counts.
constexpr std::string_view kPlaceholderText = kPlaceholder;

// A line's text: past its indentation, without the blanks and the newline
// at its end.
std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (isBlank(line.back()) || line.back() == '\n')) line.remove_suffix(1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    return line;
}

// substr clamps to the text's length, so a prefix longer than the text simply compares unequal
// instead of throwing.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Whether the word after a slot clause's number is 字符 in UTF-8.
bool slotWordInUtf8(std::string_view afterLiteral) {
    if (!startsWith(afterLiteral, "(<")) return false;
    // Past "(<", skips blanks and signs, then the digits, and compares what follows: for "(<
    // +40字符)" the scan stops just before 字符.
    size_t i = 2;
    while (i < afterLiteral.size() && (afterLiteral[i] == ' ' || afterLiteral[i] == '+' ||
                                       afterLiteral[i] == '-'))
        ++i;
    while (i < afterLiteral.size() && afterLiteral[i] >= '0' && afterLiteral[i] <= '9') ++i;
    return startsWith(afterLiteral.substr(i), kCharactersWordUtf8);
}

// What a limit pattern asks for where a scan stopped in it: "a number", or
// its text up to the next number, in UTF-8.
std::string expectedAt(const char* patternLeft) {
    std::string_view left = patternLeft;
    // A stop right at a "%d" means the tool wanted digits there.
    if (startsWith(left, "%d")) return "a number";
    // Otherwise the pattern's literal text up to its next "%d", or all of it where none remains,
    // converted from GBK for the report: "lines<=%d" left as ", lineLen<=%d)" gives "\",
    // lineLen<=\"".
    return "\"" + gbkToUtf8(left.substr(0, left.find("%d"))) + "\"";
}

// A piece of a line as a reader sees it: at most about 24 bytes, the line
// end not included.
std::string shownPiece(std::string_view text, bool utf8File) {
    // npos takes the whole text, so a piece without a newline is kept entire.
    text = text.substr(0, text.find('\n'));
    bool cut = text.size() > 24;
    if (cut) {
        // Not inside a character: back to the start of one.
        size_t end = 24;
        // text.size() is over 24 here, so text[24] exists; the loop steps back over UTF-8
        // continuation bytes (top bits 10) until the cut lands on a lead byte.
        if (utf8File) {
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        } else {
            // GBK has no marker on trailing bytes, so the walk starts at the front and steps two
            // bytes at any byte of 0x81 or above.
            size_t i = 0;
            while (i < end) i += static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1;
            // A pair that straddles the cut overshoots by one: a lead byte at 23 takes i to 25,
            // and the cut moves back to 23, before the pair.
            end = i > end ? i - 2 : i;
        }
        text = text.substr(0, end);
    }
    return readableLine(text, utf8File) + (cut ? "..." : "");
}

// How a limit clause reads where it is written right.
const char* clauseExample(MarkerKind kind) {
    return kind == kRegionBeginLine ? "(Limit: lines<=5, lineLen<=80)" : "(<40字符)";
}

// Where the examinee's tool counts the region lines its line limit counts
// (as it would count them under a limit): by pass line.
struct CountedLines {
    // Indexed by pass line, sized passLines + 2 so that index passLines is valid; index 0 stays
    // unused.
    std::vector<bool> counted;
};

void noteCountedLine(void* context, const CodeEvent* event) {
    std::vector<bool>& counted = static_cast<CountedLines*>(context)->counted;
    // Only code inside regions that the tool counts is marked; line numbers outside the vector are
    // ignored.
    if (event->kind == kRegionCode && event->counted && event->lineNumber > 0 &&
        static_cast<size_t>(event->lineNumber) < counted.size())
        counted[static_cast<size_t>(event->lineNumber)] = true;
}

// Sink for the pass's output, which is dropped: only the observer's events are wanted.
bool discardBytes(void*, const char*, size_t) {
    return true;
}

// Runs the pass over the file's text again, told only of the code in its
// places, for which region lines it counts.
std::vector<bool> countedRegionLines(const FileAnalysis& analysis) {
    CountedLines lines = {std::vector<bool>(static_cast<size_t>(analysis.passLines) + 2, false)};
    // Only the code-event callback is set, so the pass reports nothing else here.
    PassObserver observer = {&lines, nullptr, nullptr, nullptr, noteCountedLine, nullptr};
    const PassOptions options = {&observer, true};
    PassOutcome outcome = {0, 0};
    std::unique_ptr<PassBuffers> buffers(new PassBuffers);
    // The outcome is not read; lines the pass never reports stay false.
    runPassInMemory(buffers.get(), analysis.text, options, discardBytes, nullptr, &outcome);
    return lines.counted;
}

// Lives for one run; check_ and analysis_ refer into the caller's TemplateCheck, whose analysis
// must be filled before construction.
class TemplateChecker {
public:
    explicit TemplateChecker(TemplateCheck* check) : check_(*check), analysis_(check->analysis) {}

    // Returns false where the untouched form does not fit the budget.
    bool run(uint64_t budget) {
        // The order is needed: endPassLine_ bounds the later steps, walkMarkers fills places and
        // endMarkerSlotLine_ for checkUntouchedForm, and checkEncoding settles convertsToGbk
        // before the loop below.
        findEndLine();
        walkMarkers();
        findLookAlikes();
        collectReferenceViolations();
        checkEncoding();
        // Once any character lacks a GBK form, converting cures nothing, so cures claimed by
        // earlier findings are withdrawn.
        if (!check_.convertsToGbk)
            for (TemplateFinding& finding : check_.problems) finding.curedByGbk = false;
        compareWithForm();
        // false only where analysing the form exceeds the budget; the findings are then left
        // unsorted.
        if (!checkUntouchedForm(budget)) return false;
        for (auto* findings : {&check_.problems, &check_.warnings})
            std::stable_sort(findings->begin(), findings->end(),
                             [](const TemplateFinding& a, const TemplateFinding& b) {
                                 return a.line < b.line;
                             });
        return true;
    }

private:
    void problem(int line, std::string message, bool curedByGbk = false) {
        check_.problems.push_back({line, std::move(message), curedByGbk});
    }

    void warning(int line, std::string message) {
        check_.warnings.push_back({line, std::move(message)});
    }

    // Findings and places name lines of the source file, not of the pass.
    int sourceLineOf(int32_t passLine) const { return analysis_.sourceLineOfPassLine(passLine); }

    void findEndLine() {
        for (const MarkedLine& marker : analysis_.markers)
            if (marker.kind == kEndMarkerLine) endPassLine_ = marker.line;
    }

    // Regions, slots and the end marker in their order, and what is wrong
    // with their sequence or their clauses.
    void walkMarkers() {
        // An index, not a pointer: places grows while a region is open.
        constexpr size_t kNone = SIZE_MAX;
        size_t openRegion = kNone;
        bool endMarkerTakenBySlot = false;
        for (const MarkedLine& marker : analysis_.markers) {
            switch (marker.kind) {
            case kRegionBeginLine:
                // The new region still opens below, so the earlier one is abandoned and never gets
                // a closingLine.
                if (openRegion != kNone)
                    problem(marker.sourceLine,
                            "a Begin inside the region begun at line " +
                                std::to_string(check_.places[openRegion].line) +
                                ": regions do not nest, and that region has no End");
                check_.places.push_back(place(marker));
                openRegion = check_.places.size() - 1;
                // A region clause carries two integers, its line limit and its line-length limit.
                checkClause(marker, kRegionBeginMarker, kRegionClausePattern, 2);
                break;
            case kRegionEndLine:
                if (openRegion == kNone)
                    problem(marker.sourceLine, "an End without a Begin");
                else
                    check_.places[openRegion].closingLine = marker.sourceLine;
                // Reset on both branches, so a stray End leaves the walk with no region open.
                openRegion = kNone;
                break;
            case kLineSlotMarker:
                check_.places.push_back(place(marker));
                // slotLine 0 means the marker has no following line for the tool to take as its
                // slot.
                if (marker.slotLine == 0) {
                    problem(marker.sourceLine,
                            "a slot marker on the last line: there is no slot line for it");
                } else {
                    int slotLine = sourceLineOf(marker.slotLine);
                    check_.places.back().closingLine = slotLine;
                    if (startsWith(trimmed(analysis_.passLineText(marker.slotLine)), kEndMarker)) {
                        problem(marker.sourceLine,
                                "a slot marker on the line just before the end marker: the "
                                "examinee's tool takes the end marker's line " +
                                    std::to_string(slotLine) +
                                    " for this slot's line, so it is no end marker; put the "
                                    "slot's line between them");
                        // The tool then sees no end marker, but this problem already says why, so
                        // the no-end-marker problem below is suppressed.
                        endMarkerTakenBySlot = true;
                        endMarkerSlotLine_ = slotLine;
                    }
                }
                // A slot clause carries one integer, its length limit.
                checkClause(marker, kSlotMarker, kSlotClausePattern, 1);
                break;
            case kInlineSlotLine:
                check_.places.push_back(place(marker));
                checkClause(marker, kSlotMarker, kSlotClausePattern, 1);
                break;
            case kEndMarkerLine:
                // The end marker closes any open region, with a problem at the region's Begin.
                if (openRegion != kNone)
                    problem(check_.places[openRegion].line,
                            "the region begun here has no End before the end marker");
                openRegion = kNone;
                check_.places.push_back(place(marker));
                break;
            }
        }
        if (openRegion != kNone)
            problem(check_.places[openRegion].line, "the region begun here has no End");
        // endPassLine_ 0 means no end-marker line was among the markers.
        if (endPassLine_ == 0 && !endMarkerTakenBySlot)
            problem(0, std::string("no end marker (") + kEndMarker + " */)");
        for (const CheckViolation& violation : analysis_.violations) {
            // At most one problem, at the first violation in the list that lies past the end
            // marker.
            if (endPassLine_ != 0 && violation.line > endPassLine_) {
                problem(sourceLineOf(violation.line), "text after the end marker");
                break;
            }
        }
        // One problem for all slot markers, placed at the first; it is cured by GBK conversion,
        // unless run withdraws that.
        if (utf8SlotWords_ > 0)
            problem(firstUtf8SlotWord_,
                    "the word 字符 is in UTF-8, not in GBK" +
                        (utf8SlotWords_ > 1 ? " (in " + std::to_string(utf8SlotWords_) +
                                                  " slot markers, the first here)"
                                            : std::string()),
                    true);
    }

    static TemplatePlace place(const MarkedLine& marker) {
        // closingLine starts at 0 and is set later for regions that end and for line slots.
        return {marker.kind, marker.sourceLine, marker.clauseValues,
                {marker.limits[0], marker.limits[1]}, 0};
    }

    // A clause that was begun but did not yield all its integers leaves
    // the place unchecked or checked otherwise than meant: says what the
    // examinee's tool expected where it stopped reading.
    void checkClause(const MarkedLine& marker, const char* literal, const char* pattern,
                     int wanted) {
        // The line as the pass reads it, from the marker on: a string that
        // ends after its newline, as the pass's line buffer does.
        std::string_view lineText = analysis_.passLineText(marker.line);
        // An inline slot's marker sits within the line; every other marker starts at the line's
        // first non-blank.
        size_t at = marker.kind == kInlineSlotLine ? lineText.find(kSlotMarker)
                                                   : lineText.find_first_not_of(" \t");
        if (at == std::string_view::npos) return;
        // A std::string copy so the scanner gets a null-terminated text ending after the newline,
        // as the pass's own buffer does.
        const std::string fromMarker(lineText.substr(at));
        const size_t literalLength = strlen(literal);
        std::string_view afterLiteral = std::string_view(fromMarker).substr(literalLength);
        // Only a clause that was opened yet gave fewer integers than wanted is a problem; a marker
        // with no clause at all is not reported.
        if (marker.clauseValues < wanted && opensClause(afterLiteral)) {
            int32_t values[2];
            ClauseStop stop = {nullptr, nullptr};
            // Text and pattern both skip the marker literal, so the scan starts at the clause and
            // stop tells where each one stood when it gave up.
            scanClauseTellingStop(fromMarker.c_str() + literalLength, pattern + literalLength,
                                  values, wanted, &stop);
            std::string_view rest = std::string_view(stop.text);
            // A stop at the end of the text or at its newline is named as the end of the line, not
            // as an empty quote.
            std::string found = rest.empty() || rest[0] == '\n'
                                    ? std::string("the end of the line")
                                    : "\"" + shownPiece(rest, analysis_.utf8) + "\"";
            problem(marker.sourceLine,
                    std::string("the limit clause does not read completely") +
                        clauseHints(trimmed(afterLiteral)) + ": the examinee's tool expects " +
                        expectedAt(stop.pattern) + " where it finds " + found + " (a clause reads " +
                        clauseExample(marker.kind) + "), so the place is " +
                        (marker.kind == kRegionBeginLine ? "a region without limits"
                                                         : "a slot without a limit"));
        }
        // Region Begins carry no 字符 word, so only slot markers are counted.
        if (marker.kind != kRegionBeginLine && slotWordInUtf8(afterLiteral)) {
            if (utf8SlotWords_++ == 0) firstUtf8SlotWord_ = marker.sourceLine;
        }
    }

    // Lines that look like markers to a reader but are none to the check:
    // a problem where a marker was plainly meant, a warning where perhaps.
    void findLookAlikes() {
        // Sized as in countedRegionLines so pass line numbers index it directly.
        std::vector<bool> marked(static_cast<size_t>(analysis_.passLines) + 2, false);
        for (const MarkedLine& marker : analysis_.markers) {
            marked[marker.line] = true;
            // The slot line is the slot's, whatever it holds.
            if (marker.slotLine > 0) marked[marker.slotLine] = true;
        }
        // Lines past the end marker are not searched; without one, the whole file is.
        int32_t last = endPassLine_ != 0 ? endPassLine_ : analysis_.passLines;
        for (int32_t line = 1; line <= last; ++line) {
            // Marker lines and slot lines are skipped, so only unmarked lines are tested.
            if (marked[line]) continue;
            std::string_view text = trimmed(analysis_.passLineText(line));
            LookAlike lookAlike = markerLookedLike(text);
            // A plain attempt is a problem; an unsure resemblance is only a warning.
            if (lookAlike.intent == LookAlikeIntent::kAttempted)
                problem(sourceLineOf(line),
                        std::string("looks like the marker \"") + lookAlike.literal +
                            "\" but is not one: markers are matched exactly, letter case and "
                            "blanks included" + clauseHints(text) + "; as a marker it reads \"" +
                            readableLine(meantSpelling(text, lookAlike), analysis_.utf8) + "\"");
            else if (lookAlike.intent == LookAlikeIntent::kUnsure)
                warning(sourceLineOf(line),
                        std::string("may be meant as the marker \"") + lookAlike.literal +
                            "\": markers are matched exactly, letter case and blanks included, "
                            "and the examinee's tool takes this line for fixed text");
        }
    }

    // The reference code's violations, but for a slot that holds the
    // placeholder: it has no reference code, and its placeholder is not
    // measured.
    void collectReferenceViolations() {
        std::vector<int32_t> placeholderLines;
        for (const MarkedLine& marker : analysis_.markers) {
            if (!marker.holdsPlaceholder) continue;
            // A line slot's placeholder is on its slot line, an inline slot's on the marker's own
            // line.
            if (marker.kind == kLineSlotMarker) placeholderLines.push_back(marker.slotLine);
            if (marker.kind == kInlineSlotLine) placeholderLines.push_back(marker.line);
        }
        for (const CheckViolation& violation : analysis_.violations) {
            // Text past the end marker is not reference code; walkMarkers already reports it.
            if (endPassLine_ != 0 && violation.line > endPassLine_) continue;
            if (std::find(placeholderLines.begin(), placeholderLines.end(), violation.line) !=
                placeholderLines.end())
                continue;
            check_.referenceViolations.push_back(violation);
        }
    }

    void checkEncoding() {
        // Runs first, so convertsToGbk is settled before the messages below read it.
        if (analysis_.utf8) findCharactersWithoutGbk();
        for (const Flag& flag : analysis_.flags) {
            if (flag.kind == FlagKind::kUtf8)
                problem(flag.line,
                        std::string("the file is UTF-8, not GBK: every examinee's comparison "
                                    "would show differences") +
                            (check_.convertsToGbk ? "; every character has a GBK form, and -o "
                                                    "writes the template in GBK"
                                                  : ""),
                        check_.convertsToGbk);
            else if (flag.kind == FlagKind::kInvalidGbk && !analysis_.utf8)
                problem(flag.line, "bytes that are not GBK");
            else if (flag.kind == FlagKind::kByteOrderMark)
                problem(flag.line, "a UTF-8 byte-order mark", analysis_.utf8 && check_.convertsToGbk);
            else if (flag.kind == FlagKind::kNul)
                problem(flag.line, "a NUL byte: the rest of its line is invisible to the check");
            else if (flag.kind == FlagKind::kControlZ)
                problem(flag.line, "a Ctrl-Z byte: what follows it is invisible to the check");
            else if (flag.kind == FlagKind::kLongLine)
                problem(flag.line, "a line over " + std::to_string(kLineReadLimit) +
                                       " bytes: the check reads it in pieces");
        }
    }

    // Each line of a UTF-8 file's form that holds characters GBK cannot
    // hold, named by its line in the file; reference code in the places is
    // not in the form, and does not count.
    void findCharactersWithoutGbk() {
        std::string_view form = analysis_.form;
        size_t index = 0;
        // index counts the form's lines from 0; start passes the last newline and ends the loop,
        // and a final line without a newline is still read.
        for (size_t start = 0; start < form.size(); ++index) {
            size_t newline = form.find('\n', start);
            size_t end = newline == std::string_view::npos ? form.size() : newline;
            std::string_view text = form.substr(start, end - start);
            // Only the file's first line can hold a byte-order mark, which is not a character to
            // convert.
            if (start == 0 && startsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
            start = end + 1;
            std::vector<std::string> missing = charactersWithoutGbk(text);
            if (missing.empty()) continue;
            // One line with an unconvertible character is enough for the whole file not to convert
            // to GBK.
            check_.convertsToGbk = false;
            std::string named;
            for (const std::string& character : missing)
                named += (named.empty() ? "" : ", ") + character + " (" + codePointName(character) + ")";
            // formLines maps a form line to its source line; past its end the finding names the
            // file.
            int line = index < analysis_.formLines.size() ? analysis_.formLines[index].sourceLine : 0;
            problem(line, (missing.size() == 1 ? "the character " : "the characters ") + named +
                              (missing.size() == 1 ? " has" : " have") +
                              " no GBK form: the template cannot be written in GBK");
        }
    }

    // Whether the file compares clean with its form, and where not.
    void compareWithForm() {
        TextComparison comparison =
            compareTexts(analysis_.text, analysis_.form, UINT64_MAX);
        // Distributable only where the comparison completed and found no differing block.
        check_.distributable =
            comparison.outcome == TextComparison::kCompared && comparison.blocks.empty();
        if (check_.distributable) return;
        std::vector<bool> marked(static_cast<size_t>(analysis_.passLines) + 2, false);
        // Only marker lines are marked, not slot lines, so describeRegion stops at the next marker
        // line.
        for (const MarkedLine& marker : analysis_.markers) marked[marker.line] = true;
        std::vector<bool> counted = countedRegionLines(analysis_);
        for (const MarkedLine& marker : analysis_.markers) {
            if (marker.kind == kRegionBeginLine) describeRegion(marker, marked, counted);
            if (marker.kind == kLineSlotMarker && marker.slotLine > 0 && !marker.holdsPlaceholder)
                difference(sourceLineOf(marker.slotLine), "the slot line holds code, not the placeholder");
            if (marker.kind == kInlineSlotLine && !marker.holdsPlaceholder)
                difference(marker.sourceLine, "the inline slot holds code, not the placeholder");
        }
        // Block-level differences are reported only where no region or slot explained the
        // difference.
        if (!check_.formDifferences.empty()) return;
        for (const DiffBlock& block : comparison.blocks)
            difference(block.first.begin + 1, "differs from the distributable form");
    }

    void difference(int line, std::string message) {
        check_.formDifferences.push_back({line, std::move(message)});
    }

    // A region holds its line limit's number of empty lines in the form;
    // its reference code is counted as the examinee's tool counts it.
    void describeRegion(const MarkedLine& begin, const std::vector<bool>& marked,
                        const std::vector<bool>& counted) {
        int lines = 0;
        int withCode = 0;
        int countedLines = 0;
        // A region's lines run from the line after its Begin up to the next marker line or the end
        // of the pass.
        for (int32_t line = begin.line + 1; line <= analysis_.passLines; ++line) {
            if (marked[line]) break;
            ++lines;
            if (!trimmed(analysis_.passLineText(line)).empty()) ++withCode;
            if (counted[line]) ++countedLines;
        }
        // Already in its form: exactly the form's count of lines, all blank.
        if (lines == begin.emptyLines && withCode == 0) return;
        auto emptyLines = [](int count) {
            return std::to_string(count) + " empty line" + (count == 1 ? "" : "s");
        };
        // Why the form holds as many as it does: the region's line limit.
        const std::string limit = "lines<=" + std::to_string(begin.limits[0]);
        // Explains the form's count: no readable clause, the line limit itself, or a cap the tool
        // applies, as where lines<=200 yields fewer empty lines than 200.
        const std::string why =
            begin.clauseValues < 2 ? ", as the examinee's tool gives a region whose limits do not read"
            : begin.emptyLines == begin.limits[0]
                ? ", as many as the region's line limit (" + limit + ")"
                : ", the most the examinee's tool gives a region, whatever its line limit (" + limit + ")";
        if (withCode == 0) {
            difference(begin.sourceLine, "the region holds " + emptyLines(lines) +
                                             "; its distributable form holds " +
                                             std::to_string(begin.emptyLines) + why);
            return;
        }
        // One line reads as counted or not; several give a count, as "counts 3 of them".
        std::string counting =
            lines == 1 ? (countedLines == 1 ? "the examinee's tool counts it"
                                            : "the examinee's tool does not count it")
                       : "the examinee's tool counts " + std::to_string(countedLines) + " of them";
        difference(begin.sourceLine,
                   "the region holds reference code, " + std::to_string(lines) + " line" +
                       (lines == 1 ? "" : "s") + " (" + counting +
                       "); its distributable form holds " + emptyLines(begin.emptyLines) +
                       (lines == 1 ? " in its place" : " in their place") + why);
    }

    // The form as examinees get it, checked by the examinee's tool as it
    // stands: what an examinee who leaves a place as it is will be shown.
    bool checkUntouchedForm(uint64_t budget) {
        FileAnalysis form;
        // The form is analysed with the same budget; failure makes run return false.
        if (analyseFile(analysis_.form, budget, &form) != AnalysisOutcome::kAnalysed)
            return false;
        for (const CheckViolation& violation : form.violations) {
            int formLine = form.sourceLineOfPassLine(violation.line);
            if (formLine < 1 || formLine > static_cast<int>(analysis_.formLines.size())) continue;
            // formLines is indexed from 0, form lines from 1, hence the minus one.
            int sourceLine = analysis_.formLines[static_cast<size_t>(formLine) - 1].sourceLine;
            // That slot is a problem already: its line is the end marker's.
            if (sourceLine == endMarkerSlotLine_) continue;
            // A line slot's placeholder is measured with its newline, an inline slot's without.
            bool lineEnd = !form.passLineText(violation.line).empty() &&
                           form.passLineText(violation.line).back() == '\n';
            const TemplatePlace* slot = nullptr;
            // Where several places match, the last in the list is taken.
            for (const TemplatePlace& place : check_.places)
                if ((place.kind == kLineSlotMarker && place.closingLine == sourceLine) ||
                    (place.kind == kInlineSlotLine && place.line == sourceLine))
                    slot = &place;
            // Violations outside any slot cannot be left untouched by examinees, so they are only
            // warned about, with the message converted from GBK.
            if (slot == nullptr) {
                warning(sourceLine, "the untouched template gives a violation here: " +
                                        gbkToUtf8(violation.message));
                continue;
            }
            bool lineSlot = slot->kind == kLineSlotMarker;
            // A placeholder of N bytes on a line slot whose line ends counts N + 1, on an inline
            // slot N.
            int length = static_cast<int>(kPlaceholderText.size()) + (lineSlot && lineEnd ? 1 : 0);
            warning(sourceLine,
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

    TemplateCheck& check_;
    const FileAnalysis& analysis_;
    // 0 while no end marker was found.
    int32_t endPassLine_ = 0;
    int endMarkerSlotLine_ = 0;  ///< a slot line that holds the end marker
    // How many slot markers spell 字符 in UTF-8; firstUtf8SlotWord_ is the source line of the first.
    int utf8SlotWords_ = 0;
    int firstUtf8SlotWord_ = 0;
};

// CR LF and LF line ends in raw bytes.
void countLineEnds(std::string_view raw, TemplateCheck* check) {
    for (size_t i = raw.find('\n'); i != std::string_view::npos; i = raw.find('\n', i + 1)) {
        // A newline preceded by CR counts as CR LF, any other as LF; a lone CR counts as neither.
        if (i > 0 && raw[i - 1] == '\r')
            ++check->crlfLineEnds;
        else
            ++check->lfLineEnds;
    }
}

}  // namespace

// Resets the whole check so results from an earlier call never leak into this one.
bool checkTemplate(std::string_view raw, uint64_t budget,
                   TemplateCheck* check) {
    *check = TemplateCheck();
    if (analyseFile(raw, budget, &check->analysis) != AnalysisOutcome::kAnalysed)
        return false;
    // Counted from the raw bytes, where CR LF still shows; the form's line ends are LF alone.
    countLineEnds(raw, check);
    return TemplateChecker(check).run(budget);
}

std::string describePlace(const TemplatePlace& place) {
    auto limit = [](int32_t value) { return std::to_string(value); };
    switch (place.kind) {
    case kRegionBeginLine:
        // Fewer than two integers read means the region has no limits at all, as "region, no
        // limits".
        if (place.clauseValues < 2) return "region, no limits";
        return "region, lines<=" + limit(place.limits[0]) + ", lineLen<=" + limit(place.limits[1]);
    case kLineSlotMarker:
        return place.clauseValues < 1 ? "line slot, no limit"
                                      : "line slot, length<=" + limit(place.limits[0]);
    case kInlineSlotLine:
        return place.clauseValues < 1 ? "inline slot, no limit"
                                      : "inline slot, length<=" + limit(place.limits[0]);
    case kEndMarkerLine:
        return "end marker";
    case kRegionEndLine:
        return "region end";
    }
    // Reached only for a kind outside the enumerators handled above.
    return "";
}

std::string findingPlace(int line) {
    return line > 0 ? "line " + std::to_string(line) : "file";
}
