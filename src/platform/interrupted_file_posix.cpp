#include <signal.h>
#include <unistd.h>

#include "platform/interrupted_file.h"

namespace {

// Read by the handler: what the main program last armed.
const char* volatile armedPath = nullptr;

const int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the armed file (unlink is safe in a handler), then ends the
// process by the same signal with its default action.
void onInterrupt(int signal) {
    const char* path = armedPath;
    if (path != nullptr) unlink(path);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

// Installs the handler once, for each interrupt that is not ignored: a
// program started with SIGINT ignored (in the background of a shell)
// stays deaf to it.
void installHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal : kInterrupts) {
        struct sigaction old = {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        for (int other : kInterrupts) sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void removeFileIfInterrupted(const char* path) {
    installHandler();
    armedPath = path;
}

void forgetInterruptedFile() { armedPath = nullptr; }
