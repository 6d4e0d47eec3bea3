/*
 * Byte-level helpers for GBK and UTF-8 text: checking it, decoding it, converting it, naming its
 * characters and cutting it at a character boundary. pastAscii skips runs of ASCII bytes for the
 * validators, and utf8SequenceLength checks one UTF-8 sequence at a time. decodeGbk and decodeUtf8
 * pass valid stretches and invalid bytes to two callbacks, and gbkToUtf8 and utf8OrReplaced build
 * strings with kReplacement from those callbacks.
 */
#include "audit/analysis/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/gbk_bytes.h"
#include "platform/gbk_conversion.h"
#include "platform/text_bytes.h"

namespace {

// The length of the valid UTF-8 sequence at bytes[at], or 0.
size_t utf8SequenceLength(std::string_view bytes, size_t at) {
    unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c < 0x80) return 1;
    size_t length;
    unsigned minimum;
    unsigned value;
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above are outside every range, so they return 0.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, minimum = 0x80, value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, minimum = 0x800, value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, minimum = 0x10000, value = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the bytes counts as invalid.
    if (bytes.size() - at < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        unsigned char continuation = static_cast<unsigned char>(bytes[at + i]);
        if ((continuation & 0xC0) != 0x80) return 0;
        value = (value << 6) | (continuation & 0x3F);
    }
    // The minimum check rejects overlong forms. For example, E0 80 80 builds the value 0, which is
    // below 0x800, so it returns 0, while C3 A9 builds 0xE9 and returns 2.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The first position from `from` on that holds a byte of 0x80 or above, or
// the end. Source files are mostly ASCII: eight bytes are looked at at once.
size_t pastAscii(std::string_view bytes, size_t from) {
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    while (from + 8 <= bytes.size()) {
        uint64_t word;
        // memcpy reads eight bytes without assuming the address is aligned. A high bit set in any
        // of them stops the word loop.
        memcpy(&word, bytes.data() + from, 8);
        if ((word & kHighBits) != 0) break;
        from += 8;
    }
    while (from < bytes.size() && static_cast<unsigned char>(bytes[from]) < 0x80) ++from;
    return from;
}

}  // namespace

size_t firstInvalidGbkByte(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        i = pastAscii(bytes, i);
        // Every byte was ASCII, so the stretch is valid GBK.
        if (i == bytes.size()) break;
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
        } else if (isGbkLeadByte(c) && i + 1 < bytes.size() &&
                   isGbkTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            i += 2;
        } else {
            return i;
        }
    }
    // npos means the bytes contain no invalid GBK.
    return std::string_view::npos;
}

bool isValidUtf8(std::string_view bytes) {
    // Empty input and all-ASCII input return true.
    for (size_t i = pastAscii(bytes, 0); i < bytes.size(); i = pastAscii(bytes, i)) {
        size_t length = utf8SequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

size_t firstMultibyteUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return i;
    return std::string_view::npos;
}

void decodeGbk(std::string_view gbk, const std::function<void(std::string_view)>& text,
               const std::function<void(unsigned char)>& invalid) {
    std::string converted;
    while (!gbk.empty()) {
        // The bytes are split at the first invalid GBK byte. Everything before it is a valid GBK
        // stretch, and with npos that is all of the bytes.
        size_t bad = firstInvalidGbkByte(gbk);
        std::string_view whole = gbk.substr(0, bad);
        converted.clear();
        if (convertWholeGbk(whole, &converted)) {
            if (!converted.empty()) text(converted);
        } else {
            // Character by character: the converter refused one of them.
            for (size_t i = 0; i < whole.size();) {
                // The stretch passed firstInvalidGbkByte, so a byte of 0x80 or above always starts
                // a full pair here.
                size_t length = static_cast<unsigned char>(whole[i]) < 0x80 ? 1 : 2;
                converted.clear();
                if (convertWholeGbk(whole.substr(i, length), &converted)) {
                    text(converted);
                } else {
                    for (size_t k = 0; k < length; ++k) invalid(static_cast<unsigned char>(whole[i + k]));
                }
                i += length;
            }
        }
        if (bad == std::string_view::npos) break;
        invalid(static_cast<unsigned char>(gbk[bad]));
        // Decoding resumes right after the bad byte. For "ab", 0xFF, "cd", text gets "ab", invalid
        // gets 0xFF, then text gets "cd".
        gbk.remove_prefix(bad + 1);
    }
}

void decodeUtf8(std::string_view bytes, const std::function<void(std::string_view)>& text,
                const std::function<void(unsigned char)>& invalid) {
    size_t start = 0;  // of the valid stretch not yet handed on
    size_t i = 0;
    while (i < bytes.size()) {
        size_t length = utf8SequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // Valid bytes are handed on as whole stretches, not one character per call. Each invalid
        // byte is reported on its own.
        if (i > start) text(bytes.substr(start, i - start));
        invalid(static_cast<unsigned char>(bytes[i]));
        start = ++i;
    }
    if (i > start) text(bytes.substr(start, i - start));
}

std::string gbkToUtf8(std::string_view gbk, bool* exact) {
    std::string utf8;
    bool allConverted = true;
    decodeGbk(
        gbk, [&](std::string_view text) { utf8 += text; },
        [&](unsigned char) {
            utf8 += kReplacement;
            allConverted = false;
        });
    // exact is optional. It becomes false when at least one byte was replaced.
    if (exact != nullptr) *exact = allConverted;
    return utf8;
}

std::string utf8OrReplaced(std::string_view bytes, bool* exact) {
    std::string text;
    bool allValid = true;
    decodeUtf8(
        bytes, [&](std::string_view valid) { text += valid; },
        [&](unsigned char) {
            text += kReplacement;
            allValid = false;
        });
    if (exact != nullptr) *exact = allValid;
    return text;
}

std::string hexBytes(std::string_view bytes) {
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (char c : bytes) {
        char digits[2];
        hexDigits(static_cast<unsigned char>(c), digits);
        hex.append(digits, 2);
    }
    return hex;
}

std::vector<std::string> charactersWithoutGbk(std::string_view utf8) {
    std::vector<std::string> missing;
    std::string converted;
    // Where the whole text converts to GBK, nothing is missing, and the per-character loop is
    // skipped.
    if (convertUtf8ToGbk(utf8, &converted)) return missing;
    for (size_t i = 0; i < utf8.size();) {
        size_t length = utf8SequenceLength(utf8, i);
        if (length == 0) length = 1;  // not UTF-8: not this function's to judge
        std::string_view character = utf8.substr(i, length);
        converted.clear();
        // Single bytes are never listed. Each missing character is listed once, in the order it
        // first appears.
        if (length > 1 && !convertUtf8ToGbk(character, &converted) &&
            std::find(missing.begin(), missing.end(), character) == missing.end())
            missing.emplace_back(character);
        i += length;
    }
    return missing;
}

std::string codePointName(std::string_view character) {
    uint32_t value = static_cast<unsigned char>(character[0]);
    if (character.size() > 1) {
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. So C3 A9 gives U+00E9.
        value &= 0xFFu >> (character.size() + 1);
        for (size_t i = 1; i < character.size(); ++i)
            value = (value << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
    }
    char name[16];
    // %04X pads to at least four hex digits. Values above 0xFFFF print more digits.
    snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(value));
    return name;
}

std::string_view cutAtCharacter(std::string_view bytes, size_t most, bool utf8) {
    if (bytes.size() <= most) return bytes;
    bytes = bytes.substr(0, most);
    // Only a trailing byte of 0x80 or above is removed, and removal repeats until the whole prefix
    // is valid again in its encoding.
    while (!bytes.empty() && static_cast<unsigned char>(bytes.back()) >= 0x80 &&
           !(utf8 ? isValidUtf8(bytes) : firstInvalidGbkByte(bytes) == std::string_view::npos))
        bytes.remove_suffix(1);
    return bytes;
}
