// What the pass keeps while it runs, shared by its files and no one else:
// the line reader's record and the state of one run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "check/pass.h"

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
    const PassObserver* observer;  ///< nullptr: nothing is told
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
// region state; takes the observer and the fixed forms from options.
void resetPassState(PassState* state, const PassOptions* options);

// Reports one violation message (its first argument is the line number)
// to the observer, and counts it.
void reportLineError(PassState* state, const char* format, ...);
