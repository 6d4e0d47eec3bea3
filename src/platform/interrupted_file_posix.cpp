#include <signal.h>
#include <unistd.h>

#include <cassert>

#include "platform/interrupted_file.h"

namespace {

// Read by the handler: what the main program last armed.
const char* volatile armedPath = nullptr;

// Every signal whose default action ends the process (SIGKILL aside, which
// cannot be caught): those sent to it (Ctrl-C, Ctrl-\, kill, a closed
// terminal, timers, limits) and the faults of the program itself (an
// assertion's abort, a bad address). The real-time signals are added where
// handlers are installed.
const int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGSYS,
#if defined(SIGPOLL)
    SIGPOLL,
#elif defined(SIGIO)
    SIGIO,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// A stack for the handler, so that it runs even when the program's own
// stack has overflowed (SIGSEGV).
alignas(16) char handlerStack[64 * 1024];

// Removes the armed file (unlink is safe in a handler), then ends the
// process by the same signal with its default action: the signal, blocked
// while the handler runs, is delivered as it returns.
void onEndingSignal(int signal) {
    const char* path = armedPath;
    if (path != nullptr) unlink(path);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

// Installs the handler for signal unless the signal is ignored: a program
// started with SIGINT ignored (in the background of a shell), or one that
// ignores SIGPIPE to see failed writes as errors, is not ended by it.
void installFor(int signal) {
    struct sigaction old = {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_ONSTACK;
    // One handler at a time: every other signal waits until this one has
    // ended the process.
    sigfillset(&action.sa_mask);
    int installed = sigaction(signal, &action, nullptr);
    assert(installed == 0);
    (void)installed;
}

// Installs the handler once, for each signal that ends the process.
void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Where one is set already (a sanitizer's, which it also frees), that
    // one serves.
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t stack = {};
        stack.ss_sp = handlerStack;
        stack.ss_size = sizeof handlerStack;
        sigaltstack(&stack, nullptr);
    }
    for (int signal : kEndingSignals) installFor(signal);
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) installFor(signal);
#endif
}

}  // namespace

void removeFileIfInterrupted(const char* path) {
    installHandlers();
    armedPath = path;
}

void forgetInterruptedFile() { armedPath = nullptr; }
