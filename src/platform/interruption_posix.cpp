#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "platform/interruption.h"

void catchInterrupts() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    // Every thread started from now on inherits the mask: only the one
    // below takes these signals, when it can handle them as any code can.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        removeInterruptedWork();
        // Ended by the signal itself, as an interrupted program is.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal);
        kill(getpid(), signal);
    }).detach();
}
