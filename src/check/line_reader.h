// Reading the answer file a line at a time.
#pragma once

#include "platform/text_bytes.h"
#include "check/pass_state.h"

// Reads the next line into line->buffer, trims the blanks at its end and
// sets line->text. Returns line->text, or nullptr when the input was
// exhausted (or failed) before any character was stored.
const char* readLine(TextInput* input, Line* line);

// Puts a line that was found whole in the read block into line, as
// readLine would leave it: [start, contentEnd) is the line without its
// newline and without the blanks at its end. The newline follows.
void copyWholeLine(Line* line, const char* start, const char* contentEnd);

// Removes the blanks (space, tab) at the end of s in place; a final newline
// stays and moves back behind the last character that is not a blank.
void trimTrailingBlanks(char* s);

