/*
 * Tells from a locale name whether its character set is UTF-8, with letter case ignored.
 */
#include <cstring>

#include "platform/terminal_text.h"
#include "platform/text_bytes.h"

namespace {

bool sameIgnoringCase(const char* text, size_t length, const char* lowercase) {
    if (strlen(lowercase) != length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (asciiLower(text[i]) != lowercase[i]) return false;
    }
    return true;
}

}  // namespace

bool localeNameSaysUtf8(const char* value) {
    if (value == nullptr) return false;
    const char* dot = strchr(value, '.');
    // The character set follows the first dot and ends before any '@' modifier, so
    // "en_US.UTF-8@euro" gives "UTF-8". A name without a dot is compared whole.
    const char* charset = dot != nullptr ? dot + 1 : value;
    const char* modifier = strchr(charset, '@');
    size_t length = modifier != nullptr ? static_cast<size_t>(modifier - charset) : strlen(charset);
    return sameIgnoringCase(charset, length, "utf-8") || sameIgnoringCase(charset, length, "utf8");
}
