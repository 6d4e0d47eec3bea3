// The check-and-mask pass over an answer file: the line reader's record,
// the pass state and the pass itself.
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

// One line of the answer file. buffer keeps the indentation and is what the
// masked copy receives; text points into buffer at the first character
// that is not a blank, and is what markers are matched against and line
// lengths are measured on.
struct Line {
    char buffer[1000];
    const char* text;
    size_t length;  ///< of the string in buffer
};
// A read stores at most kLineReadLimit bytes and a NUL; a line taken whole
// from the read block is shorter than that and gets a newline and a NUL.
static_assert(sizeof(Line::buffer) >= kLineReadLimit + 1, "a read must fit the line buffer");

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
};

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

// What the pass tells a caller that wants more than the printed messages
// (the staff's audit). Any member may be nullptr.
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
};

// The state of one run of the pass.
struct PassState {
    int32_t lineNumber;        ///< lines read so far; while a line is handled, its number
    int32_t errorCount;        ///< violations reported so far
    bool afterEnd;             ///< the end marker has been read
    char savedEndLine[1000];   ///< the end marker's line, written after everything else
    int32_t endLineNumber;     ///< the end marker's line number, once afterEnd is set
    bool inRegion;             ///< between a region's Begin and End lines
    int32_t regionLineLimit;   ///< the region's line limit; 0 when its Begin line has none
    int32_t regionLineCount;   ///< the region's counted lines so far
    int32_t lengthLimit;       ///< the length limit last set by a region or slot marker
    bool fixedFormsAlways;     ///< write a slot's fixed form even where its code is too long
    const PassObserver* observer;  ///< nullptr: violations are printed at the console
};
static_assert(sizeof(PassState::savedEndLine) == sizeof(Line::buffer),
              "the saved end line holds a whole line buffer");

// One more than value. Counts are signed 32-bit numbers, as in this
// program's 32-bit Windows build: past 2^31 - 1 they wrap to negative
// numbers in every build alike, which unsigned arithmetic keeps well
// defined.
inline int32_t incremented(int32_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
}

// Zeroes what a run starts from: line number, error count, end-marker and
// region state; no observer, masked copy as the examinee's tool writes it.
void resetPassState(PassState* state);

// Checks the answer file line by line, reports each violation and writes
// the masked copy. Opens and closes nothing.
void runPass(TextInput* answer, TextOutput* masked, PassState* state);

// Reports one violation message (its first argument is the line number)
// and counts it: printed at once at the console, or handed to the
// observer.
void reportLineError(PassState* state, const char* format, ...);
