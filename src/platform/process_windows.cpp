#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/console_code_page.h"
#include "platform/process.h"

// Windows reports such failures to the write itself.
void keepRunningWhenWritesFail() {}

bool standardOutputIsTerminal() {
    return _isatty(_fileno(stdout)) != 0;
}

bool standardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

void showUtf8AtConsole() {
    if (standardOutputIsTerminal()) useConsoleOutputCodePage(CP_UTF8);
}

// The C runtime gives a process without standard handles streams that fail.
bool guardStandardStreams() {
    return false;
}
