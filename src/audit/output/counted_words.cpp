/*
 * Formats counts for readers: the noun agrees with the count, and the digits are grouped in
 * threes.
 */
#include "audit/output/counted_words.h"

const char* nounFor(size_t count, const char* singular, const char* plural) {
    return count == 1 ? singular : plural;
}

std::string counted(size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + nounFor(count, singular, plural);
}

std::string countText(size_t count) {
    std::string digits = std::to_string(count), text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before digit i when the digits still to come are a multiple of three, so
        // 4521 gives 4,521.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}
