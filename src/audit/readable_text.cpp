/*
 * Turns submission lines and paths into UTF-8 for reports; exact is cleared where bytes had to be
 * replaced. terminalSafe additionally rewrites text so that nothing in it can act on a terminal:
 * control bytes become pictures, and stray bytes become hex escapes.
 */
#include "audit/readable_text.h"

#include "audit/text_encoding.h"
#include "platform/control_pictures.h"

std::string readableLine(std::string_view bytes, bool utf8File, bool* exact) {
    return utf8File ? utf8OrReplaced(bytes, exact) : gbkToUtf8(bytes, exact);
}

std::string readablePath(const std::string& path, bool* exact) {
    return utf8OrReplaced(nativePathToUtf8(path), exact);
}

std::string terminalSafe(std::string_view utf8) {
    static const char kDigits[] = "0123456789abcdef";
    std::string shown;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Tab and newline are pictured too, so one record always stays on one terminal line.
        if (isControlByte(c) || c == '\t' || c == '\n') {
            char picture[3];
            controlPicture(c, picture);
            // controlPicture fills exactly three bytes, and all three are appended.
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
        // Candidate lengths are tried from 2 up to 4, and the first one that forms valid UTF-8 is
        // copied whole.
        for (size_t candidate = 2; candidate <= 4 && length == 0; ++candidate)
            if (i + candidate <= utf8.size() && isValidUtf8(utf8.substr(i, candidate)))
                length = candidate;
        // Example: a lone 0xE9 with no valid continuation becomes "\xe9", since 0xE9 >> 4 is 14
        // ('e') and 0xE9 & 15 is 9.
        if (length == 0) {
            shown += "\\x";
            shown += kDigits[c >> 4];
            shown += kDigits[c & 15];
            ++i;
        } else {
            shown.append(utf8.data() + i, length);
            i += length;
        }
    }
    return shown;
}
