/*
 * Provides helpers for comparing tool output with expectations: one puts CR before each LF, the
 * other describes where two texts first differ.
 */
#include "line_ends.h"

std::string withCrLf(const std::string& text) {
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

std::string firstDifference(const std::string& actual, const std::string& expected) {
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    if (at == actual.size() && at == expected.size()) return "";
    // Context starts up to 60 bytes before the difference and shows 120 bytes of each text; for
    // example, at=100 shows bytes 40 to 159.
    size_t from = at < 60 ? 0 : at - 60;
    return "texts part at byte " + std::to_string(at) + " of " + std::to_string(actual.size()) +
           " (expected " + std::to_string(expected.size()) + ")\n  actual:   \"" +
           actual.substr(from, 120) + "\"\n  expected: \"" + expected.substr(from, 120) + "\"";
}
