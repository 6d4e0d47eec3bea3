#include <csignal>

#include "platform/process.h"

void keepRunningWhenWritesFail() {
    // A pager that quit early closes the output pipe; a file size limit
    // (ulimit -f) stops a write of the masked copy.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}
