// The encodings a file may arrive in: GBK, as the exam expects, or UTF-8,
// as an editor may have re-saved it; and texts made readable as UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where the first byte lies that does not belong to a GBK character; npos
// when there is none. A GBK character is a byte below 0x80, or a lead
// byte 0x81-0xFE followed by a trail byte 0x40-0x7E or 0x80-0xFE.
size_t firstInvalidGbkByte(std::string_view bytes);

// Whether bytes are valid UTF-8.
bool isValidUtf8(std::string_view bytes);

// Where the first UTF-8 sequence of two bytes or more begins, in a text
// that is valid UTF-8; npos when it is all ASCII.
size_t firstMultibyteUtf8(std::string_view bytes);

// Walks a GBK text: each stretch that converts is handed to text as UTF-8,
// each byte that does not, to invalid.
void decodeGbk(std::string_view gbk, const std::function<void(std::string_view)>& text,
               const std::function<void(unsigned char)>& invalid);

// Walks bytes that should be UTF-8 the same way: valid stretches to text,
// each byte of an invalid sequence to invalid.
void decodeUtf8(std::string_view bytes, const std::function<void(std::string_view)>& text,
                const std::function<void(unsigned char)>& invalid);

// A GBK text as UTF-8, a byte that does not convert as U+FFFD. *exact
// (when given) tells whether every byte converted.
std::string gbkToUtf8(std::string_view gbk, bool* exact = nullptr);

// Bytes as UTF-8 for a report: kept where they are valid UTF-8, each byte
// of an invalid sequence as U+FFFD. *exact tells whether nothing was
// replaced.
std::string utf8OrReplaced(std::string_view bytes, bool* exact = nullptr);

// Lower-case hexadecimal digits of bytes, two a byte.
std::string hexBytes(std::string_view bytes);

// The first `most` bytes of bytes (GBK, or UTF-8 where utf8), fewer where
// that would cut a character in two: a character cut loses its first
// byte too.
std::string_view cutAtCharacter(std::string_view bytes, size_t most, bool utf8);

// The characters of a UTF-8 text that have no GBK form, each once, in the
// order they first occur; none where the whole text converts.
std::vector<std::string> charactersWithoutGbk(std::string_view utf8);

// "U+1F600": the code point of one whole UTF-8 character.
std::string codePointName(std::string_view character);
