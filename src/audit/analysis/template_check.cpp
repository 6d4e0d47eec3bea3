/*
 * Checks a template from its raw bytes and collects what it finds in one TemplateCheck.
 * checkTemplate resets that record, runs analyseFile and counts line ends, then hands the record
 * to TemplateChecker. TemplateChecker::run takes the markers in order, finds lines that only look
 * like markers, and keeps the reference violations. It then adds the encoding and form findings
 * and checks the untouched form. findEndLine runs first because three later steps read
 * endPassLine_, and run sorts problems and warnings by line at the end. describePlace and
 * findingPlace turn places and finding lines into report text.
 */
#include "audit/analysis/template_check.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "audit/analysis/marker_lookalikes.h"
#include "audit/analysis/readable_text.h"
#include "audit/analysis/template_encoding_check.h"
#include "audit/analysis/template_form_check.h"
#include "audit/analysis/text_encoding.h"
#include "check/clause_scanner.h"
#include "check/pass.h"
#include "platform/text_bytes.h"
#include "platform/text_file.h"
#include "texts/audit_texts.h"
#include "texts/texts.h"

namespace {

// A line's text: past its indentation, without the blanks and the newline
// at its end.
std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (isBlank(line.back()) || line.back() == '\n')) line.remove_suffix(1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    // Trailing blanks and newlines go first, then leading blanks, so a line of only blanks and a
    // newline comes back empty.
    return line;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's size, so a text shorter than prefix compares unequal instead of
    // throwing.
    return text.substr(0, prefix.size()) == prefix;
}

// Whether the word after a slot clause's number is 字符 in UTF-8.
bool slotWordInUtf8(std::string_view afterLiteral) {
    // The scan starts only where the text right after the slot literal opens with "(<". For "(<
    // +40" followed by the word, it skips the blank and sign, then the digits, and compares what
    // is left with kCharactersWordUtf8.
    if (!startsWith(afterLiteral, "(<")) return false;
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
    // The pattern stopped at a conversion, so the tool wanted an integer there.
    if (startsWith(left, "%d")) return "a number";
    // The literal run up to the next "%d" (all of it where none follows) is converted from GBK
    // before it is quoted in a UTF-8 message.
    return "\"" + gbkToUtf8(left.substr(0, left.find("%d"))) + "\"";
}

// A piece of a line as a reader sees it: at most about 24 bytes, the line
// end not included.
std::string shownPiece(std::string_view text, bool utf8File) {
    text = text.substr(0, text.find('\n'));
    // Only a text longer than 24 bytes is cut, and only a cut text gets "..." after it.
    bool cut = text.size() > 24;
    if (cut) {
        // Not inside a character: back to the start of one.
        size_t end = 24;
        // text[24] exists because size is over 24. In UTF-8 the cut moves back while the byte
        // there is a continuation byte, so it lands on a character's first byte.
        if (utf8File) {
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        } else {
            // GBK pairs can only be found from the start: a byte of 0x81 or above opens a two-byte
            // pair.
            size_t i = 0;
            while (i < end) i += static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1;
            // Where a pair straddles the limit the walk ends at 25, so end becomes 23 and the
            // whole pair drops. A walk that ends at exactly 24 keeps 24.
            end = i > end ? i - 2 : i;
        }
        text = text.substr(0, end);
    }
    return readableLine(text, utf8File) + (cut ? "..." : "");
}

// How a limit clause reads where it is written right.
const char* clauseExample(MarkerKind kind) {
    // Only a region Begin takes two limits. Every other kind is shown the one-limit slot form.
    return kind == kRegionBeginLine ? "(Limit: lines<=5, lineLen<=80)" : "(<40字符)";
}

class TemplateChecker {
public:
    explicit TemplateChecker(TemplateCheck* check) : check_(*check), analysis_(check->analysis) {}

    // Returns false where the untouched form does not fit the budget.
    bool run(uint64_t budget) {
        // This must run before walkMarkers, findLookAlikes and collectReferenceViolations, because
        // each of them reads endPassLine_.
        findEndLine();
        walkMarkers();
        findLookAlikes();
        collectReferenceViolations();
        // checkEncoding sets convertsToGbk, so the curedByGbk reset below has to come after it.
        checkEncoding(&check_);
        // Where some character has no GBK form, writing the file in GBK cures nothing, so every
        // problem loses its flag.
        if (!check_.convertsToGbk)
            for (TemplateFinding& finding : check_.problems) finding.curedByGbk = false;
        compareWithForm(&check_);
        // endMarkerSlotLine_ comes from walkMarkers. A false return here leaves the findings
        // unsorted.
        if (!checkUntouchedForm(budget, endMarkerSlotLine_, &check_)) return false;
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

    // Markers and violations are numbered by pass line, but findings are numbered by source line,
    // so every pass line is converted through this before it is reported.
    int sourceLineOf(int32_t passLine) const { return analysis_.sourceLineOfPassLine(passLine); }

    void findEndLine() {
        // No break: where several end markers exist, the last in the list wins. A value of 0 means
        // none.
        for (const MarkedLine& marker : analysis_.markers)
            if (marker.kind == kEndMarkerLine) endPassLine_ = marker.line;
    }

    // Regions, slots and the end marker in their order, and what is wrong
    // with their sequence or their clauses.
    void walkMarkers() {
        // An index, not a pointer: places grows while a region is open.
        constexpr size_t kNone = SIZE_MAX;
        // This holds kNone or the index in check_.places of the region still waiting for its End.
        size_t openRegion = kNone;
        bool endMarkerTakenBySlot = false;
        for (const MarkedLine& marker : analysis_.markers) {
            switch (marker.kind) {
            case kRegionBeginLine:
                // A second Begin is reported against the open one, then takes its place as the
                // open region. The first region never gets a closingLine.
                if (openRegion != kNone)
                    problem(marker.sourceLine,
                            "a Begin inside the region begun at line " +
                                std::to_string(check_.places[openRegion].line) +
                                ": regions do not nest, and that region has no End");
                check_.places.push_back(place(marker));
                openRegion = check_.places.size() - 1;
                checkClause(marker, kRegionBeginMarker, kRegionClausePattern, 2);
                break;
            case kRegionEndLine:
                if (openRegion == kNone)
                    problem(marker.sourceLine, "an End without a Begin");
                else
                    check_.places[openRegion].closingLine = marker.sourceLine;
                // A stray End and a proper End both leave no region open.
                openRegion = kNone;
                break;
            case kLineSlotMarker:
                check_.places.push_back(place(marker));
                // A slotLine of 0 means the marker has no line after it to serve as the slot.
                if (marker.slotLine == 0) {
                    problem(marker.sourceLine,
                            "a slot marker on the last line: there is no slot line for it");
                } else {
                    int slotLine = sourceLineOf(marker.slotLine);
                    check_.places.back().closingLine = slotLine;
                    const std::string_view slotText = trimmed(analysis_.passLineText(marker.slotLine));
                    // The slot's line is taken as the slot whatever it holds. When it opens the
                    // end marker, the tool never sees that end marker.
                    if (opensEndMarker(slotText.data(), slotText.size())) {
                        problem(marker.sourceLine,
                                "a slot marker on the line just before the end marker: the "
                                "examinee's tool takes the end marker's line " +
                                    std::to_string(slotLine) +
                                    " for this slot's line, so it is no end marker; put the "
                                    "slot's line between them");
                        // This keeps the "no end marker" problem below from repeating the one just
                        // reported.
                        endMarkerTakenBySlot = true;
                        endMarkerSlotLine_ = slotLine;
                    }
                }
                checkClause(marker, kSlotMarker, kSlotClausePattern, 1);
                break;
            case kInlineSlotLine:
                check_.places.push_back(place(marker));
                checkClause(marker, kSlotMarker, kSlotClausePattern, 1);
                break;
            case kEndMarkerLine:
                // The end marker closes an open region too. Its missing End is reported at the
                // Begin line.
                if (openRegion != kNone)
                    problem(check_.places[openRegion].line,
                            "the region begun here has no End before the end marker");
                openRegion = kNone;
                check_.places.push_back(place(marker));
                break;
            }
        }
        // A region still open after the last marker had neither an End nor an end marker after it.
        if (openRegion != kNone)
            problem(check_.places[openRegion].line, "the region begun here has no End");
        if (endPassLine_ == 0 && !endMarkerTakenBySlot)
            problem(0, std::string("no end marker (") + kEndMarker + " */)");
        // Only the first violation in the list that lies past the end marker is reported. The
        // break stops at one finding for all such text.
        for (const CheckViolation& violation : analysis_.violations) {
            if (endPassLine_ != 0 && violation.line > endPassLine_) {
                problem(sourceLineOf(violation.line), "text after the end marker");
                break;
            }
        }
        // checkClause counted the slot words written in UTF-8. They are reported once, at the
        // first, and marked as cured by GBK.
        if (utf8SlotWords_ > 0)
            problem(firstUtf8SlotWord_,
                    "the word 字符 is in UTF-8, not in GBK" +
                        (utf8SlotWords_ > 1 ? " (in " + std::to_string(utf8SlotWords_) +
                                                  " slot markers, the first here)"
                                            : std::string()),
                    true);
    }

    // closingLine starts at 0. walkMarkers sets it later for regions that get an End and for line
    // slots.
    static TemplatePlace place(const MarkedLine& marker) {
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
        // column is where the marker's literal starts on its pass line, and the assert holds the
        // caller to that.
        const size_t at = static_cast<size_t>(marker.column);
        assert(at < lineText.size() && startsWith(lineText.substr(at), literal));
        // The scanner needs a NUL-terminated string that still holds the newline, so the view is
        // copied into a std::string.
        const std::string fromMarker(lineText.substr(at));
        const size_t literalLength = strlen(literal);
        std::string_view afterLiteral = std::string_view(fromMarker).substr(literalLength);
        // A full clause, or none at all, gives no problem. Only a clause that was opened but
        // yielded fewer values than wanted gets rescanned.
        if (marker.clauseValues < wanted && opensClause(afterLiteral)) {
            int32_t values[2];
            ClauseStop stop = {nullptr, nullptr};
            // The pattern starts with the same literal as the text, so skipping literalLength in
            // both lets the rescan stop at the same point the pass did.
            scanClauseTellingStop(fromMarker.c_str() + literalLength, pattern + literalLength,
                                  values, wanted, &stop);
            std::string_view rest = std::string_view(stop.text);
            // A stop at the string's end or at its newline is named as the line's end. Anything
            // else is quoted, cut by shownPiece.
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
        // The UTF-8 word check applies only to slots, and it runs whether or not the clause read
        // completely.
        if (marker.kind != kRegionBeginLine && slotWordInUtf8(afterLiteral)) {
            if (utf8SlotWords_++ == 0) firstUtf8SlotWord_ = marker.sourceLine;
        }
    }

    // Lines that look like markers to a reader but are none to the check:
    // a problem where a marker was plainly meant, a warning where perhaps.
    void findLookAlikes() {
        // The table has passLines + 2 entries, so every pass line from 1 to passLines, and every
        // slotLine, is a valid index.
        std::vector<bool> marked(static_cast<size_t>(analysis_.passLines) + 2, false);
        for (const MarkedLine& marker : analysis_.markers) {
            marked[marker.line] = true;
            // The slot line is the slot's, whatever it holds.
            if (marker.slotLine > 0) marked[marker.slotLine] = true;
        }
        // Only lines up to the end marker are looked at. Without an end marker, every line is.
        int32_t last = endPassLine_ != 0 ? endPassLine_ : analysis_.passLines;
        for (int32_t line = 1; line <= last; ++line) {
            // Marker lines and slot lines are skipped, because a line the check already treats as
            // a marker or slot cannot be a look-alike.
            if (marked[line]) continue;
            std::string_view text = trimmed(analysis_.passLineText(line));
            LookAlike lookAlike = markerLookedLike(text);
            // kAttempted becomes a problem showing the spelling the check would accept. kUnsure
            // becomes only a warning, and any other intent adds nothing.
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
            // A line slot's placeholder sits on its slot line, while an inline slot's sits on the
            // marker line itself.
            if (marker.kind == kLineSlotMarker) placeholderLines.push_back(marker.slotLine);
            if (marker.kind == kInlineSlotLine) placeholderLines.push_back(marker.line);
        }
        for (const CheckViolation& violation : analysis_.violations) {
            // Text after the end marker is already reported by walkMarkers, so its violations are
            // not counted as reference code.
            if (endPassLine_ != 0 && violation.line > endPassLine_) continue;
            if (std::find(placeholderLines.begin(), placeholderLines.end(), violation.line) !=
                placeholderLines.end())
                continue;
            check_.referenceViolations.push_back(violation);
        }
    }

    TemplateCheck& check_;
    const FileAnalysis& analysis_;
    int32_t endPassLine_ = 0;
    // 0 while no slot line holds the end marker. checkUntouchedForm skips violations at this line.
    int endMarkerSlotLine_ = 0;  ///< a slot line that holds the end marker
    int utf8SlotWords_ = 0;
    int firstUtf8SlotWord_ = 0;
};

// CR LF and LF line ends in raw bytes.
void countLineEnds(std::string_view raw, TemplateCheck* check) {
    // Each LF is counted exactly once. A CR directly before it makes it CR LF, and a CR with no LF
    // after it is not counted.
    for (size_t i = raw.find('\n'); i != std::string_view::npos; i = raw.find('\n', i + 1)) {
        if (i > 0 && raw[i - 1] == '\r')
            ++check->crlfLineEnds;
        else
            ++check->lfLineEnds;
    }
}

}  // namespace

// The record is reset first, so a reused TemplateCheck keeps nothing from an earlier call. A false
// return from analyseFile or run means the check did not finish.
bool checkTemplate(std::string_view raw, uint64_t budget,
                   TemplateCheck* check) {
    *check = TemplateCheck();
    if (analyseFile(raw, budget, &check->analysis) != AnalysisOutcome::kAnalysed)
        return false;
    countLineEnds(raw, check);
    return TemplateChecker(check).run(budget);
}

std::string describePlace(const TemplatePlace& place) {
    // Limits are printed as plain decimal integers, negatives included.
    auto limit = [](int32_t value) { return std::to_string(value); };
    switch (place.kind) {
    case kRegionBeginLine:
        // A region with fewer than two clause values is shown without limits, the same way the
        // tool treats it.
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
    // Only a kind outside the switch reaches here.
    return "";
}

std::string findingPlace(int line) {
    // Any line of 0 or below names the whole file.
    return line > 0 ? "line " + std::to_string(line) : "file";
}
