// The check-and-mask pass over an answer file: the line reader's record,
// the pass state and the pass itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text_file.h"

// One line of the answer file. buffer keeps the indentation and is what the
// masked copy receives; text points into buffer at the first character
// that is not a blank, and is what markers are matched against and line
// lengths are measured on.
struct Line {
    char buffer[1000];
    const char* text;
    size_t length;  // of the string in buffer
};

// The state of one run of the pass.
struct PassState {
    int32_t lineNumber;
    int32_t errorCount;
    bool afterEnd;
    char savedEndLine[1000];
    bool inRegion;
    int32_t regionLineLimit;
    int32_t regionLineCount;
    int32_t lengthLimit;
};

// One more than value. Counts of lines never reach 2^31 in practice;
// unsigned arithmetic keeps the wrap that the 32-bit original would show
// well defined.
inline int32_t incremented(int32_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
}

// Zeroes what a run starts from: line number, error count, end-marker and
// region state.
void resetPassState(PassState* state);

// Checks the answer file line by line, prints each violation and writes
// the masked copy. Opens and closes nothing.
void runPass(TextInput* answer, TextOutput* masked, PassState* state);

// Prints one violation message (its first argument is the line number) and
// counts it.
void reportLineError(PassState* state, const char* format, ...);
