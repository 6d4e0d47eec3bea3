#include "platform/console.h"

#include <cstdio>

#ifndef _WIN32
#include <cerrno>
#include <unistd.h>
#endif

namespace {

// Whether the last byte taken from standard input ended a line (or nothing
// was taken yet): only then is there no rest of a line to discard.
bool atLineStart = true;

#ifdef _WIN32

// The C runtime reads standard input in text mode already.
int readRawChar() {
    return getchar();
}

#else

// Standard input in text mode, as the Windows C runtime gives it: a CR LF
// pair is one newline, a lone CR is an ordinary byte, and the first Ctrl-Z
// ends the input for good.
struct StandardInput {
    unsigned char data[4096];
    size_t next = 0;
    size_t end = 0;
    bool finished = false;
};

StandardInput input;

int nextByte() {
    if (input.next == input.end) {
        if (input.finished) return -1;
        ssize_t count;
        do {
            count = read(STDIN_FILENO, input.data, sizeof input.data);
        } while (count < 0 && errno == EINTR);
        if (count <= 0) {
            input.finished = true;
            return -1;
        }
        input.next = 0;
        input.end = static_cast<size_t>(count);
    }
    return input.data[input.next++];
}

void putBack() {
    --input.next;
}

int readRawChar() {
    int c = nextByte();
    if (c == 0x1A) {
        input.finished = true;
        input.next = input.end;
        return -1;
    }
    if (c == '\r') {
        int following = nextByte();
        if (following == '\n') return '\n';
        if (following != -1) putBack();
    }
    return c;
}

#endif

}  // namespace

int consoleReadChar() {
    consoleFlush();
    int c = readRawChar();
    if (c != -1) atLineStart = (c == '\n');
    return c;
}

bool consoleReadLine(char* buffer, int size) {
    consoleFlush();
    int stored = 0;
    while (stored < size - 1) {
        int c = readRawChar();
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
        int c = readRawChar();
        if (c == -1) break;
        atLineStart = (c == '\n');
    }
}
