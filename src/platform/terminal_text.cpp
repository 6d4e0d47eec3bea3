#include "platform/terminal_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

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

#else

bool convertOutput = false;

iconv_t gbkToUtf8 = reinterpret_cast<iconv_t>(-1);

bool openConverter() {
    if (gbkToUtf8 == reinterpret_cast<iconv_t>(-1))
        gbkToUtf8 = iconv_open("UTF-8", "GBK");
    return gbkToUtf8 != reinterpret_cast<iconv_t>(-1);
}

// Converts as much of in as fits into out; a byte that does not start a
// valid GBK character is copied unchanged. Returns the bytes stored and
// advances *in / *inLeft past what was consumed.
size_t convertChunk(const char** in, size_t* inLeft, char* out,
                    size_t capacity) {
    char* outPosition = out;
    size_t outLeft = capacity;
    while (*inLeft > 0 && outLeft > 0) {
        char* inPosition = const_cast<char*>(*in);
        size_t result = iconv(gbkToUtf8, &inPosition, inLeft, &outPosition, &outLeft);
        *in = inPosition;
        if (result != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;
        // EILSEQ or EINVAL: an invalid or cut-off sequence; pass one byte.
        // iconv may have filled out exactly before it met that byte: the
        // byte then goes into the next chunk.
        if (outLeft == 0) break;
        *outPosition++ = **in;
        ++*in;
        --*inLeft;
        --outLeft;
        iconv(gbkToUtf8, nullptr, nullptr, nullptr, nullptr);
    }
    return capacity - outLeft;
}

#endif

}  // namespace

#ifdef _WIN32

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

bool terminalTextNeedsConversion() { return false; }

void terminalTextSetConversion(bool) {}

void terminalTextWrite(FILE* out, const char* gbk, size_t length) {
    fwrite(gbk, 1, length, out);
}

size_t convertGbkToUtf8(const char*, size_t, char*, size_t) { return 0; }

#else

bool terminalTextStart() {
    if (!isatty(STDOUT_FILENO)) return false;
    // Only the character type category: numbers and messages of the C
    // library stay as they are.
    if (setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset != nullptr && strcmp(codeset, "UTF-8") == 0)
            convertOutput = openConverter();
    }
    return true;
}

bool terminalTextNeedsConversion() { return convertOutput; }

void terminalTextSetConversion(bool enabled) {
    convertOutput = enabled && openConverter();
}

void terminalTextWrite(FILE* out, const char* gbk, size_t length) {
    char converted[4096];
    while (length > 0) {
        size_t stored = convertChunk(&gbk, &length, converted, sizeof converted);
        fwrite(converted, 1, stored, out);
    }
}

size_t convertGbkToUtf8(const char* gbk, size_t length, char* out,
                        size_t capacity) {
    if (!openConverter()) return 0;
    iconv(gbkToUtf8, nullptr, nullptr, nullptr, nullptr);
    size_t stored = 0;
    while (length > 0 && stored < capacity) {
        size_t chunk = convertChunk(&gbk, &length, out + stored, capacity - stored);
        if (chunk == 0) break;
        stored += chunk;
    }
    return stored;
}

#endif
