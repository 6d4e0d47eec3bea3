#include <windows.h>

#include <cstdlib>

#include "platform/terminal_text.h"

namespace {

UINT savedOutputCodePage = 0;

void restoreCodePage() {
    if (savedOutputCodePage != 0) SetConsoleOutputCP(savedOutputCodePage);
}

// Ctrl-C or a closed console window ends the process without atexit: the
// console gets its code page back here, then the default handling goes on.
BOOL WINAPI restoreCodePageOnSignal(DWORD) {
    restoreCodePage();
    return FALSE;
}

}  // namespace

bool terminalTextStart() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode))
        return false;
    UINT current = GetConsoleOutputCP();
    if (current != 936 && SetConsoleOutputCP(936)) {
        savedOutputCodePage = current;
        atexit(restoreCodePage);
        SetConsoleCtrlHandler(restoreCodePageOnSignal, TRUE);
    }
    return true;
}

// The console shows GBK itself: nothing is ever converted here.
bool terminalTextNeedsConversion() { return false; }

void terminalTextSetConversion(bool) {}

void terminalTextWrite(FILE* out, const char* gbk, size_t length) {
    fwrite(gbk, 1, length, out);
}

void terminalPathWrite(FILE* out, const char* bytes, size_t length) {
    fwrite(bytes, 1, length, out);
}

size_t convertGbkToUtf8(const char*, size_t, char*, size_t) { return 0; }
