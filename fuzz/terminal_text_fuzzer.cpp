// What answer-audit shows people from hostile bytes: a file name as
// decoded for reading, or a line of a submission (GBK or UTF-8), made safe
// for a terminal. The input's first byte chooses (bit 0: a name, else a
// line; bit 1: the line's file is UTF-8); the rest is the bytes.
//
// Checked, with a UTF-8 reader of its own: what is shown is valid UTF-8 and
// holds no control character (C0, DEL, C1), no mark, override or isolate
// of bidirectional text and no line or paragraph separator, so that nothing
// in it can steer a terminal or split a report's line; and text that holds
// none of these (readable Chinese among it) is shown exactly as it is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "audit/analysis/readable_text.h"

namespace {

void fail(const char* what, std::string_view detail) {
    fprintf(stderr, "terminal text invariant broken: %s\n%.*s\n", what, static_cast<int>(detail.size()),
            detail.data());
    abort();
}

// The code point at text[*at], moving *at past it; -1 where the bytes are
// no well-formed UTF-8 (overlong forms, surrogates and values past
// U+10FFFF included).
long nextCodePoint(std::string_view text, size_t* at) {
    unsigned char lead = static_cast<unsigned char>(text[*at]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || *at + length > text.size()) return -1;
    long value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[*at + i]);
        if ((next & 0xC0) != 0x80) return -1;
        value = (value << 6) | (next & 0x3F);
    }
    const long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
    *at += length;
    return value;
}

bool steers(long c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Whether text is well-formed UTF-8 with no character that steers.
bool harmless(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        long c = nextCodePoint(text, &at);
        if (c < 0 || steers(c)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool name = data[0] & 1, utf8File = data[0] & 2;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string readable = name ? decodedPath(bytes) : readableLine(bytes, utf8File);
    const std::string shown = terminalSafe(readable);
    for (size_t at = 0; at < shown.size();) {
        long c = nextCodePoint(shown, &at);
        if (c < 0) fail("bytes that are no UTF-8 shown", shown);
        if (steers(c)) fail("a character that steers a terminal shown", shown);
    }
    if (harmless(readable) && shown != readable) fail("harmless text changed", readable);
    return 0;
}
