/*
 * Turns file lines, paths and report text into readable UTF-8. Lines are decoded as GBK or kept as
 * UTF-8, and paths are decoded part by part. terminalSafe escapes whatever could steer a terminal,
 * and readablePath builds on decodedPath.
 */
#include "audit/analysis/readable_text.h"

#include "audit/analysis/text_encoding.h"
#include "platform/control_pictures.h"
#include "platform/gbk_conversion.h"
#include "platform/path_text.h"
#include "platform/text_bytes.h"

#include <cstdio>

std::string readableLine(std::string_view bytes, bool utf8File, bool* exact) {
    return utf8File ? utf8OrReplaced(bytes, exact) : gbkToUtf8(bytes, exact);
}

std::string decodedPath(const std::string& path) {
    const std::string native = nativePathToUtf8(path);
    std::string decoded;
    size_t start = 0;
    // Using <= lets a path that ends in a separator still yield its empty last part. Example: "a/"
    // gives "a", then "/", then "", and then the break at end == size ends the loop.
    while (start <= native.size()) {
        size_t end = native.find_first_of("/\\", start);
        if (end == std::string::npos) end = native.size();
        std::string_view part = std::string_view(native).substr(start, end - start);
        // A part is decoded only where it fails as UTF-8, every byte of it reads as GBK, and the
        // whole conversion succeeds; otherwise its bytes stay as they are.
        bool gbkOnly = !isValidUtf8(part) && firstInvalidGbkByte(part) == std::string_view::npos;
        std::string converted;
        if (gbkOnly && convertWholeGbk(part, &converted))
            decoded += converted;
        else
            decoded += part;
        if (end == native.size()) break;
        decoded += native[end];
        start = end + 1;
    }
    return decoded;
}

std::string readablePath(const std::string& path, bool* exact) {
    std::string decoded = decodedPath(path);
    bool valid = true;
    std::string text = utf8OrReplaced(decoded, &valid);
    // Exact only where no byte was replaced and GBK decoding changed no part of the path.
    if (exact != nullptr) *exact = valid && decoded == nativePathToUtf8(path);
    return text;
}

std::string terminalSafe(std::string_view utf8) {
    std::string shown;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (isControlByte(c) || c == '\t' || c == '\n') {
            char picture[3];
            controlPicture(c, picture);
            shown.append(picture, sizeof picture);
            ++i;
            continue;
        }
        if (c < 0x80) {
            shown += static_cast<char>(c);
            ++i;
            continue;
        }
        // The longest valid sequence here, or one byte escaped.
        size_t length = 0;
        // Tries lengths 2 to 4 from this lead byte and takes the first that is valid UTF-8.
        for (size_t candidate = 2; candidate <= 4 && length == 0; ++candidate)
            if (i + candidate <= utf8.size() && isValidUtf8(utf8.substr(i, candidate)))
                length = candidate;
        if (length == 0) {
            shown += "\\x";
            char digits[2];
            hexDigits(c, digits);
            shown.append(digits, 2);
            ++i;
            continue;
        }
        unsigned long codePoint = 0;
        // A sequence that steeringCharacterLength measures at its full length is written as a
        // six-byte escape instead of itself.
        if (steeringCharacterLength(utf8.data() + i, length, &codePoint) == length) {
            char escape[6];
            steeringEscape(codePoint, escape);
            shown.append(escape, sizeof escape);
        } else {
            shown.append(utf8.data() + i, length);
        }
        i += length;
    }
    return shown;
}
