/*
 * Reads the answer's text a line at a time into a Line, trims the blanks at its end and points
 * text past the indentation. Each call stores at most kLineReadLimit bytes. copyWholeLine builds
 * the same record from a line already found whole in the read block.
 */
#include "check/line_reader.h"

#include <cstring>

namespace {

// Trims s, whose length is known, and returns its new length.
size_t trimTrailingBlanks(char* s, size_t length) {
    if (length == 0) return 0;
    size_t i = length - 1;
    // Example: "ab \t\n" with length 5 sets the newline aside, kept drops from 4 to 2, and the
    // newline goes back at 2, giving "ab\n" with length 3.
    bool newline = s[i] == '\n';
    size_t kept = newline ? i : length;  // characters before the newline
    while (kept > 0 && isBlank(s[kept - 1])) --kept;
    if (newline) s[kept++] = '\n';
    s[kept] = '\0';
    return kept;
}

// Sets the line's text position past its indentation and returns it.
const char* findText(Line* line) {
    const char* text = line->buffer;
    while (isBlank(*text)) ++text;
    line->text = text;
    return text;
}

}  // namespace

void trimTrailingBlanks(char* s) {
    trimTrailingBlanks(s, strlen(s));
}

void copyWholeLine(Line* line, const char* start, const char* contentEnd) {
    size_t length = static_cast<size_t>(contentEnd - start);
    memcpy(line->buffer, start, length);
    line->buffer[length] = '\n';
    line->buffer[length + 1] = '\0';
    line->length = length + 1;
    findText(line);
}

const char* readLine(TextInput* input, Line* line) {
    size_t stored = 0;
    bool mayHoldNul = false;
    for (;;) {
        if (input->next == input->end && !fillTextInput(input)) break;
        const char* start = input->data + input->next;
        size_t available = input->end - input->next;
        // At most 998 bytes go into one line: a longer line stops here without its newline, and
        // its rest arrives with the next call.
        size_t wanted = kLineReadLimit - stored;
        size_t take = available < wanted ? available : wanted;
        const void* newline = memchr(start, '\n', take);
        if (newline != nullptr)
            take = static_cast<size_t>(static_cast<const char*>(newline) - start) + 1;
        memcpy(line->buffer + stored, start, take);
        stored += take;
        input->next += take;
        mayHoldNul = mayHoldNul || input->dataHoldsNul;
        if (newline != nullptr || stored == kLineReadLimit) break;
    }
    if (stored == 0) return nullptr;
    line->buffer[stored] = '\0';
    // A NUL byte read from the file ends the line's content.
    size_t length = stored;
    if (mayHoldNul) length = strlen(line->buffer);
    line->length = trimTrailingBlanks(line->buffer, length);
    return findText(line);
}
