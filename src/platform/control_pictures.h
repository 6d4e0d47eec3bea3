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
