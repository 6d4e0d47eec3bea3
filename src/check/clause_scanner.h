// Reading the limits that a marker carries, by a printf-style pattern
// matched the way formatted input matches it.
#pragma once

#include <cstdint>

// Matches text against pattern and stores each "%d" integer in values, in
// order, until the pattern ends or a step fails. Returns the number of
// integers stored.
//
// An ordinary pattern byte must equal the next text byte. A blank in the
// pattern matches any run of white space (0x09 to 0x0D, 0x20), including
// none. "%d" skips white space, then reads an optional sign directly
// followed by at least one decimal digit; a number beyond the 32-bit range
// wraps around modulo 2^32.
int scanClause(const char* text, const char* pattern, int32_t* values,
               int capacity);

// Where a scan stopped: in the text and in the pattern, at the step that
// failed (or the pattern's end, or the "%d" that found no room left).
struct ClauseStop {
    const char* text;
    const char* pattern;
};

// scanClause, telling where it stopped: for a reader who wants to say what
// the text lacks.
int scanClauseTellingStop(const char* text, const char* pattern, int32_t* values,
                          int capacity, ClauseStop* stop);
