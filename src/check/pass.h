// The check-and-mask pass over an answer file, as its callers see it: the
// options a run takes, what it tells an observer on the way, and what it
// found. How it goes about it is its own (pass_state.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text_file.h"

// The longest piece of a line one read stores; a longer line arrives over
// several reads.
constexpr int kLineReadLimit = 998;

// The most empty lines one region Begin line puts into the masked copy.
// Its line limit comes from the answer file, where an edited marker could
// ask for billions; no exam's region comes near this.
constexpr int32_t kMostEmptyLinesPerRegion = 100000;

// The kinds of marked line the pass tells an observer about.
enum MarkerKind {
    kEndMarkerLine,
    kLineSlotMarker,
    kInlineSlotLine,
    kRegionBeginLine,
    kRegionEndLine,
};

// A marked line as the pass met it.
struct MarkerEvent {
    MarkerKind kind;
    int32_t lineNumber;         ///< the marker's line
    int clauseValues;           ///< integers its limit clause yielded (0 for End lines)
    int32_t limits[2];          ///< slot: the length limit; region: line limit, length limit
    int32_t emptyLinesWritten;  ///< a region Begin line's empty lines in the masked copy
    int32_t column;             ///< where the marker begins: bytes before it in the line as read
};

// Whether a line's text, from its first byte that is not a blank, opens
// the end marker: the line that ends the pass, as the pass tells it.
bool opensEndMarker(const char* text, size_t length);

// The kinds of code an examinee writes in a marked place.
enum CodeKind {
    kRegionCode,      ///< a line inside a region (slot markers and their lines excepted)
    kLineSlotCode,    ///< the line after a line-slot marker
    kInlineSlotCode,  ///< the code before an inline slot's marker
};

// The examinee's code in a marked place, as the pass reads it: the line's
// text from its first character that is not a blank, without the blanks
// and the newline at its end (for an inline slot, the code before the
// marker without the blanks before it). Valid only during the call.
struct CodeEvent {
    CodeKind kind;
    int32_t lineNumber;  ///< the pass's number of the line that holds it
    const char* text;
    size_t length;
    bool counted;  ///< a region line the region's line limit counts (as it would under a limit)
};

// The answer offset given to lineRead for the end marker's line when the
// pass writes it, after everything else: it was read long before.
constexpr uint64_t kEndLineWrittenLast = UINT64_MAX;

// What the pass tells its caller as it goes: the examinee's tool prints
// each violation; the staff's audit wants all of it. Any member may be
// nullptr.
struct PassObserver {
    void* context;
    /// A violation: its line number and its message (GBK, newline at the end).
    void (*violation)(void* context, int32_t lineNumber, const char* message, size_t length);
    /// A line was read: its number, where it began in the answer's text
    /// and how many bytes the masked copy held then.
    void (*lineRead)(void* context, int32_t lineNumber, uint64_t answerOffset,
                     uint64_t maskedOffset);
    /// A marked line was handled.
    void (*marker)(void* context, const MarkerEvent* event);
    /// The examinee's code in a marked place was read; after the marker
    /// event of its place.
    void (*code)(void* context, const CodeEvent* event);
    /// The masked copy the examinee's tool writes leaves this line out: a
    /// slot's code over its limit. (With fixedFormsAlways the copy holds
    /// the slot's fixed form there all the same.) After the violation.
    void (*leftOut)(void* context, int32_t lineNumber);
};

// How a run of the pass goes.
struct PassOptions {
    const PassObserver* observer;  ///< nullptr: nothing is told, violations are only counted
    /// Write a slot's fixed form even where its code breaks its limit, so
    /// that the copy is the distributable form (the staff's audit); the
    /// examinee's tool leaves such a line out.
    bool fixedFormsAlways;
};

// What a run of the pass found.
struct PassOutcome {
    int32_t lineCount;   ///< lines read, as the examinee's tool numbers them
    int32_t errorCount;  ///< violations reported
};

// Checks the answer file line by line, tells options->observer of each
// violation, marker, line and piece of code, and writes the masked copy.
// Opens and closes nothing. Uses a few kilobytes of stack and no other
// memory.
PassOutcome runPass(TextInput* answer, TextOutput* masked, const PassOptions* options);

