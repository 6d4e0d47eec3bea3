#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/process.h"

// Windows reports such failures to the write itself.
void keepRunningWhenWritesFail() {}

bool standardOutputIsTerminal() {
    return _isatty(_fileno(stdout)) != 0;
}

bool standardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

namespace {

UINT savedOutputCodePage = 0;

void restoreOutputCodePage() {
    if (savedOutputCodePage != 0) SetConsoleOutputCP(savedOutputCodePage);
}

}  // namespace

void showUtf8AtConsole() {
    if (!standardOutputIsTerminal()) return;
    UINT current = GetConsoleOutputCP();
    if (current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        savedOutputCodePage = current;
        atexit(restoreOutputCodePage);
    }
}

// The C runtime gives a process without standard handles streams that fail.
bool guardStandardStreams() {
    return false;
}
