#include "platform/console.h"
#include "platform/standard_input.h"

namespace {

// Whether the last byte taken from standard input ended a line (or nothing
// was taken yet): only then is there no rest of a line to discard.
bool atLineStart = true;

}  // namespace

int consoleReadChar() {
    consoleFlush();
    int c = readStandardInputChar();
    if (c != -1) atLineStart = (c == '\n');
    return c;
}

bool consoleReadLine(char* buffer, int size) {
    consoleFlush();
    int stored = 0;
    while (stored < size - 1) {
        int c = readStandardInputChar();
        if (c == -1) break;
        buffer[stored++] = static_cast<char>(c);
        atLineStart = (c == '\n');
        if (c == '\n') break;
    }
    if (stored == 0) return false;
    buffer[stored] = '\0';
    return true;
}

void consoleDiscardPendingLine() {
    consoleFlush();
    while (!atLineStart) {
        int c = readStandardInputChar();
        if (c == -1) break;
        atLineStart = (c == '\n');
    }
}
