// Small facts about bytes of text that every layer reads the same way.
#pragma once

#include <cstddef>

// A blank: a space or a tab. Blanks at either end of code do not count,
// and runs of them compare as one.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// c with an ASCII capital letter made small; every other byte as it is.
inline char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The columns a tab stop is every, as FC and the reports show tabs.
constexpr size_t kTabWidth = 8;

// The two lowercase hexadecimal digits of byte c, into digits.
inline void hexDigits(unsigned char c, char digits[2]) {
    static const char kDigits[] = "0123456789abcdef";
    digits[0] = kDigits[c >> 4];
    digits[1] = kDigits[c & 15];
}
