#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

bool guardStandardStreams() {
    bool outputClosed = false;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one.
        if (open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY) != descriptor) continue;
        if (descriptor == 1) outputClosed = true;
    }
    return outputClosed;
}
