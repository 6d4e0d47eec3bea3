#include <windows.h>

#include "platform/interruption.h"

namespace {

// Runs on a thread of its own; returning FALSE lets the default handler
// end the process, as an interrupted program ends.
BOOL WINAPI onConsoleControl(DWORD) {
    removeInterruptedWork();
    return FALSE;
}

}  // namespace

void catchInterrupts() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}
