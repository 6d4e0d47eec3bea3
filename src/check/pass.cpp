#include <cstring>

#include "check/line_reader.h"
#include "check/observer_notes.h"
#include "check/pass_state.h"
#include "check/plain_lines.h"
#include "check/slots_regions.h"
#include "texts/texts.h"

namespace {

constexpr size_t kSlotMarkerLength = sizeof kSlotMarker - 1;

// The line's text and its length, which the reader already knows.
struct TextView {
    const char* start;
    size_t length;
};

template <size_t size>
bool beginsWith(TextView text, const char (&literal)[size]) {
    return text.length >= size - 1 && memcmp(text.start, literal, size - 1) == 0;
}

// Finds the slot marker anywhere in the text. Every marker starts with '/',
// so the search jumps from one '/' to the next.
const char* findSlotMarker(TextView text) {
    if (text.length < kSlotMarkerLength) return nullptr;
    const char* p = text.start;
    const char* last = text.start + (text.length - kSlotMarkerLength);  // last start that fits
    while (p <= last) {
        // Marker lines mostly begin with their '/': no search for that one.
        if (*p != '/') {
            p = static_cast<const char*>(memchr(p, '/', static_cast<size_t>(last - p) + 1));
            if (p == nullptr) return nullptr;
        }
        if (memcmp(p, kSlotMarker, kSlotMarkerLength) == 0) return p;
        ++p;
    }
    return nullptr;
}

// Handles one line before the end marker, by the first test that holds.
// Returns false when the pass must end (a line slot found no slot line).
bool handleLine(Line* line, Line* spare, TextInput* answer, TextOutput* masked,
                PassState* state) {
    TextView text = {line->text, line->length - static_cast<size_t>(line->text - line->buffer)};
    // Every literal starts with '/': most lines are settled by one byte.
    bool mayBeginWithMarker = text.start[0] == '/';
    if (mayBeginWithMarker && opensEndMarker(text.start, text.length)) {
        memcpy(state->savedEndLine, line->buffer, line->length + 1);
        state->afterEnd = true;
        state->endLineNumber = state->lineNumber;
        MarkerEvent event = {kEndMarkerLine, state->lineNumber, 0, {0, 0}, 0,
                             static_cast<int32_t>(text.start - line->buffer)};
        notifyMarker(state, &event);
        return true;
    }
    if (mayBeginWithMarker && beginsWith(text, kSlotMarker))
        return handleLineSlot(line, answer, spare, masked, state);
    if (const char* marker = findSlotMarker(text)) {
        handleInlineSlot(line, marker, masked, state);
        return true;
    }
    if (mayBeginWithMarker && beginsWith(text, kRegionBeginMarker)) {
        beginRegion(line, masked, state);
        return true;
    }
    if (mayBeginWithMarker && beginsWith(text, kRegionEndMarker)) {
        endRegion(line, masked, state);
        return true;
    }
    if (state->inRegion) {
        checkRegionLine(line, state);
        return true;
    }
    writeTextOutput(masked, line->buffer, line->length);
    return true;
}

}  // namespace

bool opensEndMarker(const char* text, size_t length) {
    return beginsWith(TextView{text, length}, kEndMarker);
}

PassOutcome runPass(TextInput* answer, TextOutput* masked, const PassOptions* options) {
    PassState run;
    PassState* state = &run;
    resetPassState(state, options);
    // The slot line that a line slot reads for itself needs a buffer of its
    // own, since the marker line's buffer is still in use.
    Line line;
    Line slotLine;
    // An observer of every line is told of each, which the quick road,
    // taking many lines at once, does not do.
    const bool lineByLine = state->observer != nullptr && state->observer->lineRead != nullptr;
    while (!answer->endOfFile) {
        uint64_t lineStart = textInputOffset(answer);
        if ((lineByLine || !passPlainLines(answer, masked, state, &line)) &&
            readLine(answer, &line) == nullptr)
            break;
        state->lineNumber = incremented(state->lineNumber);
        if (lineByLine) notifyLineRead(state, lineStart, masked);
        if (state->afterEnd) {
            if (strcmp(line.text, "\n") != 0)
                reportLineError(state, kAfterEndError, state->lineNumber);
            continue;
        }
        if (!handleLine(&line, &slotLine, answer, masked, state)) break;
    }
    if (state->afterEnd) {
        if (lineByLine) {
            const PassObserver* observer = state->observer;
            // The end marker's line is written last: it belongs to its own number.
            observer->lineRead(observer->context, state->endLineNumber, kEndLineWrittenLast,
                               textOutputOffset(masked));
        }
        writeTextOutput(masked, state->savedEndLine, strlen(state->savedEndLine));
    }
    return {state->lineNumber, state->errorCount};
}
