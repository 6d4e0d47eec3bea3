/*
 * On Windows the console shows GBK itself, so texts are written unchanged. terminalTextStart only
 * checks that standard output is a console, then sets its output code page to 936. Nothing here
 * converts text or shows control pictures.
 */
#include <windows.h>

#include "platform/console_code_page.h"
#include "platform/terminal_text.h"

bool terminalTextStart() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode))
        return false;
    useConsoleOutputCodePage(936);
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
