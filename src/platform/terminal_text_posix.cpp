#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/control_pictures.h"
#include "platform/iconv_converter_posix.h"
#include "platform/terminal_text.h"

namespace {

bool convertOutput = false;

// Opened when first wanted; the tool writes on one thread.
IconvConverter& gbkToUtf8() {
    static IconvConverter converter("UTF-8", "GBK");
    return converter;
}

bool openConverter() { return gbkToUtf8().valid(); }

// Converts as much of in as fits into out; a byte that does not start a
// valid GBK character is copied unchanged. Returns the bytes stored and
// advances *in / *inLeft past what was consumed.
size_t convertChunk(const char** in, size_t* inLeft, char* out,
                    size_t capacity) {
    char* outPosition = out;
    size_t outLeft = capacity;
    while (*inLeft > 0 && outLeft > 0) {
        char* inPosition = const_cast<char*>(*in);
        size_t result = gbkToUtf8().convert(&inPosition, inLeft, &outPosition, &outLeft);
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
        gbkToUtf8().reset();
    }
    return capacity - outLeft;
}

// Writes bytes with each control byte as its Unicode control picture,
// U+2400 + the byte, or U+2421 for DEL, and each character that steers
// the terminal or the order of the text (a C1 control such as CSI, a
// bidirectional override) as its escape, "\u009b". Every other byte of
// 0x80 and above passes untouched, so multibyte characters and bytes that
// are no character at all are written as they came.
void writeVisibly(FILE* out, const char* bytes, size_t length) {
    size_t written = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        unsigned long codePoint = 0;
        size_t steering = c >= 0x80 ? steeringCharacterLength(bytes + i, length - i, &codePoint) : 0;
        if (steering == 0 && !isControlByte(c)) continue;
        fwrite(bytes + written, 1, i - written, out);
        if (steering > 0) {
            char escape[6];
            steeringEscape(codePoint, escape);
            fwrite(escape, 1, sizeof escape, out);
            i += steering - 1;
        } else {
            char picture[3];
            controlPicture(c, picture);
            fwrite(picture, 1, sizeof picture, out);
        }
        written = i + 1;
    }
    fwrite(bytes + written, 1, length - written, out);
}

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty, the
// one that setlocale would have taken.
const char* localeSetting() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return nullptr;
}

// Whether the terminal's locale says UTF-8. A locale that is not installed
// (a minimal container, LC_CTYPE=UTF-8 from macOS over ssh) makes setlocale
// fail; its name then still tells what the terminal expects.
bool localeIsUtf8() {
    // Only the character type category: numbers and messages of the C
    // library stay as they are.
    if (setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        return codeset != nullptr && strcmp(codeset, "UTF-8") == 0;
    }
    return localeNameSaysUtf8(localeSetting());
}

}  // namespace

bool terminalTextStart() {
    if (!isatty(STDOUT_FILENO)) return false;
    if (localeIsUtf8()) convertOutput = openConverter();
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
        writeVisibly(out, converted, stored);
    }
}

void terminalPathWrite(FILE* out, const char* bytes, size_t length) {
    writeVisibly(out, bytes, length);
}

size_t convertGbkToUtf8(const char* gbk, size_t length, char* out,
                        size_t capacity) {
    if (!openConverter()) return 0;
    gbkToUtf8().reset();
    size_t stored = 0;
    while (length > 0 && stored < capacity) {
        size_t chunk = convertChunk(&gbk, &length, out + stored, capacity - stored);
        if (chunk == 0) break;
        stored += chunk;
    }
    return stored;
}
