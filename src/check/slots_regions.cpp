/*
 * Handles the pass's marker lines (line slots, inline slots, region Begin and End lines) and the
 * lines inside a region. Marker lines are copied into the masked copy, while the examinee's code
 * is replaced by the placeholder for a slot or by a run of empty lines for a region. Limits read
 * from a marker's clause go into the shared PassState. checkRegionLine and checkRegionText depend
 * on beginRegion having set regionLineLimit, lengthLimit and regionLineCount.
 */
#include "check/slots_regions.h"

#include <cstring>

#include "check/clause_scanner.h"
#include "check/line_reader.h"
#include "check/observer_notes.h"
#include "texts/texts.h"

namespace {

// sizeof counts the terminating NUL, so one is taken off; kPlaceholder must be an array, not a
// pointer.
constexpr size_t kPlaceholderLength = sizeof kPlaceholder - 1;

void writeLineBuffer(TextOutput* masked, const Line* line) {
    writeTextOutput(masked, line->buffer, line->length);
}

void writeIndentation(TextOutput* masked, const Line* line) {
    // The bytes between buffer and text are the line's indentation, so the placeholder keeps the
    // code's indent.
    writeTextOutput(masked, line->buffer,
                    static_cast<size_t>(line->text - line->buffer));
}

void reportTooLong(PassState* state, size_t length) {
    reportLineError(state, kLineTooLongError, state->lineNumber,
                    state->lengthLimit, static_cast<int>(length));
}

// Reads a limit clause from text, which starts with the marker literal
// that begins the pattern. The literal has matched already (its one blank
// matches exactly the one blank of the pattern), so the scan starts past it.
template <size_t markerSize>
int readClause(const char* text, const char (&)[markerSize], const char* pattern,
               int32_t* values, int count) {
    // markerSize counts the NUL: a 6-character literal has size 7, so both text and pattern
    // advance by 6.
    constexpr size_t length = markerSize - 1;
    return scanClause(text + length, pattern + length, values, count);
}

bool exceedsLengthLimit(size_t length, const PassState* state) {
    // The signed comparison keeps a negative limit from becoming a huge unsigned value; any
    // non-empty length exceeds a limit of 0.
    return static_cast<long long>(length) > state->lengthLimit;
}

// Tells the observer of the marker that begins at `marker` in line.
void noteMarker(const PassState* state, MarkerKind kind, const Line* line, const char* marker,
                int clauseValues, const int32_t* limits, int32_t emptyLinesWritten) {
    // The last field is the marker's offset from the buffer start, so it includes any indentation.
    MarkerEvent event = {kind, state->lineNumber, clauseValues, {0, 0}, emptyLinesWritten,
                         static_cast<int32_t>(marker - line->buffer)};
    // Only the values the clause actually yielded are copied; the rest of event.limits stays 0.
    for (int i = 0; i < clauseValues; ++i) event.limits[i] = limits[i];
    notifyMarker(state, &event);
}

// The empty lines a region Begin line with this line limit puts into the
// masked copy: as many as the limit, none for a limit of 0 or less, and
// never more than kMostEmptyLinesPerRegion.
int32_t emptyLinesForLimit(int32_t lineLimit) {
    if (lineLimit <= 0) return 0;
    // For example, a limit of 5 gives 5 empty lines, and a limit above the cap gives the cap.
    return lineLimit < kMostEmptyLinesPerRegion ? lineLimit : kMostEmptyLinesPerRegion;
}

}  // namespace

bool handleLineSlot(const Line* line, TextInput* answer, Line* slotLine,
                    TextOutput* masked, PassState* state) {
    writeLineBuffer(masked, line);
    int32_t limit = 0;
    // Only a clause with exactly one value sets the limit; otherwise lengthLimit keeps its earlier
    // value.
    bool limited = readClause(line->text, kSlotMarker, kSlotClausePattern, &limit, 1) == 1;
    if (limited) state->lengthLimit = limit;
    noteMarker(state, kLineSlotMarker, line, line->text, limited ? 1 : 0, &limit, 0);
    // The offset is taken before readLine so that the observer learns where the slot line starts.
    uint64_t slotLineStart = textInputOffset(answer);
    // With no next line, the slot marker line has already been copied and nothing else is written.
    if (readLine(answer, slotLine) == nullptr) return false;
    state->lineNumber = incremented(state->lineNumber);
    notifyLineRead(state, slotLineStart, masked);
    // Measured from text, this excludes the indentation but includes the newline: "  x=1;\n" gives
    // 5.
    size_t length = slotLine->length - static_cast<size_t>(slotLine->text - slotLine->buffer);
    bool slotHasNewline = length > 0 && slotLine->text[length - 1] == '\n';
    notifyCode(state, kLineSlotCode, slotLine->text, length - (slotHasNewline ? 1 : 0));
    if (limited && exceedsLengthLimit(length, state)) {
        reportTooLong(state, length);
        notifyLeftOut(state);
        // Over the limit and not fixedFormsAlways: nothing at all is written for the slot line.
        if (!state->fixedFormsAlways) return true;
    }
    writeIndentation(masked, slotLine);
    writeTextOutput(masked, kPlaceholder, kPlaceholderLength);
    // The whole slot line becomes its indentation, the placeholder and one newline.
    writeTextOutput(masked, "\n", 1);
    return true;
}

void handleInlineSlot(const Line* line, const char* markerPosition,
                      TextOutput* masked, PassState* state) {
    int32_t limit = 0;
    bool limited = readClause(markerPosition, kSlotMarker, kSlotClausePattern, &limit, 1) == 1;
    noteMarker(state, kInlineSlotLine, line, markerPosition, limited ? 1 : 0, &limit, 0);
    // The code before the marker, without the blanks at its end.
    const char* codeEnd = markerPosition;
    while (codeEnd > line->text && isBlank(codeEnd[-1])) --codeEnd;
    notifyCode(state, kInlineSlotCode, line->text, static_cast<size_t>(codeEnd - line->text));
    if (limited) {
        state->lengthLimit = limit;
        // Unlike a line slot, this length excludes both the newline and the marker.
        size_t length = static_cast<size_t>(codeEnd - line->text);
        if (exceedsLengthLimit(length, state)) {
            reportTooLong(state, length);
            notifyLeftOut(state);
            if (!state->fixedFormsAlways) return;
        }
    }
    writeIndentation(masked, line);
    writeTextOutput(masked, kPlaceholder, kPlaceholderLength);
    writeTextOutput(masked, "  ", 2);
    // The marker and the rest of the line, including its newline, follow the placeholder after two
    // blanks.
    writeTextOutput(masked, markerPosition,
                    line->length - static_cast<size_t>(markerPosition - line->buffer));
}

void beginRegion(const Line* line, TextOutput* masked, PassState* state) {
    writeLineBuffer(masked, line);
    state->inRegion = true;
    state->regionLineCount = 0;
    int32_t limits[2];
    int values = readClause(line->text, kRegionBeginMarker, kRegionClausePattern, limits, 2);
    int32_t emptyLines;
    // Both limits are needed; without them there is no line limit, so checkRegionText skips
    // counting and length checks, and 3 empty lines are written.
    if (values == 2) {
        state->regionLineLimit = limits[0];
        state->lengthLimit = limits[1];
        emptyLines = emptyLinesForLimit(state->regionLineLimit);
    } else {
        state->regionLineLimit = 0;
        state->lengthLimit = 0;
        emptyLines = 3;
    }
    noteMarker(state, kRegionBeginLine, line, line->text, values, limits, emptyLines);
    // The empty lines come after the copied Begin line and stand in for the region's code.
    writeRepeatedByte(masked, '\n', emptyLines);
}

void endRegion(const Line* line, TextOutput* masked, PassState* state) {
    state->inRegion = false;
    noteMarker(state, kRegionEndLine, line, line->text, 0, nullptr, 0);
    writeLineBuffer(masked, line);
}

void checkRegionLine(const Line* line, PassState* state) {
    size_t length = line->length - static_cast<size_t>(line->text - line->buffer);
    bool hasNewline = length > 0 && line->text[length - 1] == '\n';
    // The newline is stripped from the content but still reported, so free lines can be
    // recognised.
    checkRegionText(line->text, length - (hasNewline ? 1 : 0), hasNewline, state);
}

void checkRegionText(const char* text, size_t contentLength, bool hasNewline,
                     PassState* state) {
    // Empty lines and lines of a lone brace are free.
    const bool free = hasNewline && (contentLength == 0 ||
                                     (contentLength == 1 && (text[0] == '}' || text[0] == '{')));
    notifyCode(state, kRegionCode, text, contentLength, !free);
    if (state->regionLineLimit <= 0 || free) return;
    state->regionLineCount = incremented(state->regionLineCount);
    // Every line past the limit reports again: a limit of 3 gives errors at counts 4, 5 and so on.
    if (state->regionLineCount > state->regionLineLimit)
        reportLineError(state, kTooManyLinesError, state->lineNumber,
                        state->regionLineLimit, state->regionLineCount);
    // The newline counts toward the length, as it does for a line slot.
    size_t length = contentLength + (hasNewline ? 1 : 0);
    if (exceedsLengthLimit(length, state)) reportTooLong(state, length);
}
