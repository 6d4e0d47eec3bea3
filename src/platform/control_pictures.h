// Control bytes shown as the Unicode control pictures, so that text from a
// file cannot steer the terminal it is shown at.
#pragma once

#include <cstddef>

#include "platform/text_bytes.h"

// Whether c is a control byte to show as a picture: 0x00 to 0x1F but tab
// and newline, and DEL.
inline bool isControlByte(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F;
}

// The UTF-8 of c's picture, U+2400 + c, or U+2421 for DEL: three bytes.
inline void controlPicture(unsigned char c, char picture[3]) {
    picture[0] = '\xE2';
    picture[1] = '\x90';
    picture[2] = static_cast<char>(c == 0x7F ? 0xA1 : 0x80 + c);
}

// Whether a character, valid in UTF-8 past ASCII, steers a terminal or the
// order text is shown in rather than showing: the C1 controls (U+0080 to
// U+009F, CSI among them), the marks and overrides of bidirectional text
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), and the
// line and paragraph separators (U+2028, U+2029).
inline bool isSteeringCodePoint(unsigned long c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The length of the UTF-8 character at bytes[0] (left bytes on) when it
// is valid and steers (isSteeringCodePoint), with its code point in
// *codePoint; 0 for any other byte or sequence. Every such character takes
// two or three bytes.
inline size_t steeringCharacterLength(const char* bytes, size_t left, unsigned long* codePoint) {
    unsigned char lead = static_cast<unsigned char>(bytes[0]);
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : 0;
    if (length == 0 || left < length) return 0;
    unsigned long value = lead & (length == 2 ? 0x1F : 0x0F);
    for (size_t i = 1; i < length; ++i) {
        unsigned char continuation = static_cast<unsigned char>(bytes[i]);
        if ((continuation & 0xC0) != 0x80) return 0;
        value = (value << 6) | (continuation & 0x3F);
    }
    // A three-byte form of a value below 0x800 is no character at all.
    if (length == 3 && value < 0x800) return 0;
    if (!isSteeringCodePoint(value)) return 0;
    *codePoint = value;
    return length;
}

// The escape a steering character is shown as, "\u" and four lowercase
// hexadecimal digits ("\u202e"): six bytes, not NUL-terminated.
inline void steeringEscape(unsigned long codePoint, char escape[6]) {
    escape[0] = '\\';
    escape[1] = 'u';
    hexDigits(static_cast<unsigned char>(codePoint >> 8), escape + 2);
    hexDigits(static_cast<unsigned char>(codePoint & 0xFF), escape + 4);
}
