/*
 * Matches marker text against a printf-style pattern and stores each "%d" integer it meets.
 * scanClause is scanClauseTellingStop with the stop discarded. scanInteger reads the single number
 * behind either one.
 */
#include "check/clause_scanner.h"

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal integer at *text, past white space. On success stores it
// and moves *text past it.
bool scanInteger(const char** text, int32_t* value) {
    // On failure *text is left where it was, so the white space skipped here is not consumed and a
    // stop reports the text before it.
    const char* p = *text;
    while (isWhiteSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!isDigit(*p)) return false;
    uint32_t magnitude = 0;  // unsigned, so that overflow wraps
    while (isDigit(*p)) magnitude = magnitude * 10u + static_cast<uint32_t>(*p++ - '0');
    // Negation is done in unsigned arithmetic: "-5" gives 5, then 2^32 - 5, which the cast turns
    // back into -5.
    if (negative) magnitude = 0u - magnitude;
    *value = static_cast<int32_t>(magnitude);
    *text = p;
    return true;
}

}  // namespace

int scanClause(const char* text, const char* pattern, int32_t* values,
               int capacity) {
    ClauseStop stop;
    return scanClauseTellingStop(text, pattern, values, capacity, &stop);
}

int scanClauseTellingStop(const char* text, const char* pattern, int32_t* values,
                          int capacity, ClauseStop* stop) {
    int stored = 0;
    const char* p = pattern;
    while (*p != '\0') {
        if (p[0] == '%' && p[1] == 'd') {
            // Once capacity values are stored, this "%d" is not read, and the stop's pattern
            // points at it.
            if (stored == capacity || !scanInteger(&text, &values[stored])) break;
            ++stored;
            p += 2;
        } else if (*p == ' ') {
            while (isWhiteSpace(*text)) ++text;
            ++p;
        } else {
            if (*text != *p) break;
            ++text;
            ++p;
        }
    }
    stop->text = text;
    stop->pattern = p;
    return stored;
}
