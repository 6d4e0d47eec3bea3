// Which characters of a changed line differ from its counterpart's, under
// the comparison's blank rules: blanks at either end of a line do not
// count, and a run of blanks inside matches any other run of blanks.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// A stretch of a line's bytes, [begin, end).
struct ByteRange {
    size_t begin;
    size_t end;
};

// The changed stretches of each side of a pair of lines.
struct CharacterDiff {
    std::vector<ByteRange> left;   ///< in order, apart, never inside a character
    std::vector<ByteRange> right;
};

// The length of the character that begins at bytes[i]: a GBK character
// whole (a lead byte and its trail byte), or a UTF-8 sequence whole where
// utf8 is set; 1 for a byte that begins no character.
size_t characterLength(std::string_view bytes, size_t i, bool utf8);

// Aligns the characters of two lines by their longest common subsequence
// and returns the stretches that are not in it. The lines are given as
// their bytes, each in its encoding (GBK, or UTF-8 where the flag is set).
// Past a fixed amount of work for the part between what the lines have in
// common at their start and at their end, that part is one changed
// stretch on each side: the cost stays bounded for any line.
CharacterDiff diffCharacters(std::string_view left, bool leftUtf8, std::string_view right,
                             bool rightUtf8);

// A row of a block's changed lines side by side: a line of each side, or
// of one side only (the other -1).
struct LinePair {
    int left;
    int right;
    bool alike;  ///< both lines, alike enough for their characters to be compared
};

// Lines up the changed lines of a block, in order on each side: a line
// faces the line of the other side it has the most characters in common
// with (at least half of the shorter one's, under the blank rules), so
// that a line put in or taken out does not shift every line after it onto
// the wrong one; the lines left between two such pairs face each other
// from the top, not alike. Where the block has too many lines to weigh
// every pair (over kMostPairsWeighed, or more work than one comparison of
// two long lines may take), all face each other from the top, taken as
// alike.
constexpr size_t kMostPairsWeighed = 64;
std::vector<LinePair> alignLines(const std::vector<std::string_view>& left, bool leftUtf8,
                                 const std::vector<std::string_view>& right, bool rightUtf8);
