#include <unistd.h>

#include <csignal>

#include "platform/process.h"

void keepRunningWhenWritesFail() {
    // A pager that quit early closes the output pipe; a file size limit
    // (ulimit -f) stops a write of the masked copy.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

bool standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) != 0;
}

bool standardErrorIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

void showUtf8AtConsole() {}
