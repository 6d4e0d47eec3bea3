// The shape of a GBK character, byte by byte: what tells one character
// from the next in a GBK text, the same way the converters read it.
#pragma once

#include <cstddef>

// Whether c may begin a two-byte GBK character: 0x81 to 0xFE.
inline bool isGbkLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Whether c may end a two-byte GBK character: 0x40 to 0x7E, 0x80 to 0xFE.
inline bool isGbkTrailByte(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE);
}

// The length of the character at bytes[0], left bytes on: 2 for a lead
// byte followed by a trail byte, else 1 (ASCII, or a byte that belongs to
// no character and stands alone). left must be at least 1.
inline size_t gbkCharacterLength(const char* bytes, size_t left) {
    return left >= 2 && isGbkLeadByte(static_cast<unsigned char>(bytes[0])) &&
                   isGbkTrailByte(static_cast<unsigned char>(bytes[1]))
               ? 2
               : 1;
}
