// The limit-clause scanner against the C library's sscanf, which reads a
// pattern of literal bytes, blanks and "%d" the same way as long as no
// number overflows.
//
// Input: one control byte (low three bits: capacity; next two: the slot
// pattern, the region pattern, or a pattern taken from the input up to its
// first newline), then the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "check/clause_scanner.h"
#include "texts/texts.h"

namespace {

// Keeps only what both readers agree on: '%' solely in "%d", and no white
// space but the blank (sscanf takes any white space byte as a blank).
std::string cleanPattern(const std::string& raw) {
    std::string pattern;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%') {
            if (i + 1 < raw.size() && raw[i + 1] == 'd') {
                pattern += "%d";
                ++i;
            }
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') continue;
        pattern += c;
    }
    return pattern.substr(0, pattern.find('\0'));
}

// The pattern up to its (capacity + 1)-th "%d": the scanner stops there.
std::string cutAtConversion(const std::string& pattern, int capacity) {
    size_t at = 0;
    for (int seen = 0; (at = pattern.find("%d", at)) != std::string::npos; at += 2)
        if (seen++ == capacity) return pattern.substr(0, at);
    return pattern;
}

bool hasLongDigitRun(const std::string& text) {
    int run = 0;
    for (char c : text) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run > 9) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int capacity = data[0] & 7;
    const int choice = (data[0] >> 3) & 3;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string pattern;
    if (choice == 0) {
        pattern = kSlotClausePattern;
    } else if (choice == 1) {
        pattern = kRegionClausePattern;
    } else {
        size_t newline = rest.find('\n');
        pattern = cleanPattern(rest.substr(0, newline));
        rest = newline == std::string::npos ? "" : rest.substr(newline + 1);
    }
    std::string text = rest.substr(0, rest.find('\0'));
    if (hasLongDigitRun(text)) return 0;  // overflow: sscanf's result is undefined

    int32_t values[8];
    int stored = scanClause(text.c_str(), pattern.c_str(), values, capacity);

    int expected[8];
    int matched = sscanf(text.c_str(), cutAtConversion(pattern, capacity).c_str(), &expected[0],
                         &expected[1], &expected[2], &expected[3], &expected[4], &expected[5],
                         &expected[6], &expected[7]);
    if (matched < 0) matched = 0;  // input ended before the first conversion
    bool same = stored == matched;
    for (int i = 0; same && i < stored; ++i) same = values[i] == expected[i];
    if (!same) {
        fprintf(stderr, "scanClause stored %d, sscanf %d\n", stored, matched);
        for (int i = 0; i < stored && i < matched; ++i)
            fprintf(stderr, "  %d: %d vs %d\n", i, values[i], expected[i]);
        abort();
    }
    // Where it stopped lies within the text and the pattern, and the scan
    // that tells it reads what the plain one reads.
    int32_t again[8];
    ClauseStop stop = {nullptr, nullptr};
    int told = scanClauseTellingStop(text.c_str(), pattern.c_str(), again, capacity, &stop);
    if (told != stored || stop.text < text.c_str() || stop.text > text.c_str() + text.size() ||
        stop.pattern < pattern.c_str() || stop.pattern > pattern.c_str() + pattern.size()) {
        fprintf(stderr, "scanClauseTellingStop stored %d, scanClause %d, or stopped outside\n",
                told, stored);
        abort();
    }
    return 0;
}
