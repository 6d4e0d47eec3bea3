#include <windows.h>

#include <cstdlib>

#include "platform/console_code_page.h"

namespace {

// The console's own code page, before this process first switched it.
UINT savedCodePage = 0;

void restoreCodePage() {
    if (savedCodePage != 0) SetConsoleOutputCP(savedCodePage);
}

// Runs on a thread of its own for Ctrl-C, Ctrl-Break or a closed window,
// which end the process without atexit: the code page is given back here,
// then the other handlers and the default one, which ends the process, go on.
BOOL WINAPI restoreCodePageOnSignal(DWORD) {
    restoreCodePage();
    return FALSE;
}

}  // namespace

bool useConsoleOutputCodePage(unsigned codePage) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) return false;
    UINT current = GetConsoleOutputCP();
    if (current == codePage) return true;
    if (!SetConsoleOutputCP(codePage)) return false;
    if (savedCodePage == 0) {
        savedCodePage = current;
        atexit(restoreCodePage);
        SetConsoleCtrlHandler(restoreCodePageOnSignal, TRUE);
    }
    return true;
}
