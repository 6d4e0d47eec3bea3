#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/process.h"
#include "platform/terminal_text.h"

namespace {

// At a console every print is shown before it returns; into a pipe or a
// file the text is only flushed before input is read, before a comparison
// runs and at exit, which keeps the same order at a fraction of the cost.
bool flushEachPrint = false;

void writeBytes(const char* bytes, size_t length) {
    if (length > 0) fwrite(bytes, 1, length, stdout);
}

void finishPrint() {
    if (flushEachPrint) fflush(stdout);
}

// Writes value right-aligned in width columns, as printf's "%*d" does.
void writeInteger(int value, int width) {
    char digits[16];
    int length = snprintf(digits, sizeof digits, "%*d", width, value);
    writeBytes(digits, static_cast<size_t>(length));
}

}  // namespace

void consoleStart() {
    // The masked copy is removed however the output fares.
    keepRunningWhenWritesFail();
    flushEachPrint = terminalTextStart();
}

void consoleWriteText(const char* text, size_t length) {
    if (terminalTextNeedsConversion())
        terminalTextWrite(stdout, text, length);
    else
        writeBytes(text, length);
    finishPrint();
}

void consoleWriteText(const char* text) {
    consoleWriteText(text, strlen(text));
}

void consoleWritePath(const char* path) {
    if (terminalTextNeedsConversion())
        terminalPathWrite(stdout, path, strlen(path));
    else
        writeBytes(path, strlen(path));
    finishPrint();
}

void consolePrint(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    consolePrintList(format, arguments);
    va_end(arguments);
}

void consolePrintList(const char* format, va_list arguments) {
    bool savedFlush = flushEachPrint;
    flushEachPrint = false;
    const char* literal = format;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            ++p;
            continue;
        }
        consoleWriteText(literal, static_cast<size_t>(p - literal));
        ++p;
        int width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        if (*p == 'd') {
            writeInteger(va_arg(arguments, int), width);
        } else if (*p == 's') {
            consoleWritePath(va_arg(arguments, const char*));
        } else if (*p == '%') {
            writeBytes("%", 1);
        } else {
            break;  // formats are the tool's own; nothing else occurs
        }
        ++p;
        literal = p;
    }
    consoleWriteText(literal, static_cast<size_t>(p - literal));
    flushEachPrint = savedFlush;
    finishPrint();
}

void consoleFlush() {
    fflush(stdout);
}
