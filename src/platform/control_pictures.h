// Control bytes shown as the Unicode control pictures, so that text from a
// file cannot steer the terminal it is shown at.
#pragma once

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
