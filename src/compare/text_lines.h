// Texts cut into lines, and lines numbered the way FC /W looks at them:
// blanks (space, tab) at a line's start and end do not count, and each run
// of blanks inside it counts as one space.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text_bytes.h"

// A text cut into lines, each without its newline. A last line without a
// newline is still a line; an empty text has none.
struct TextLines {
    std::string_view text;
    /// Line i is text[starts[i], starts[i + 1] - 1): one entry more than
    /// lines, the last one past the last line's (real or missing) newline.
    std::vector<uint32_t> starts;

    int count() const { return static_cast<int>(starts.size()) - 1; }
    std::string_view line(int i) const {
        return text.substr(starts[i], starts[i + 1] - 1 - starts[i]);
    }
};

// The lines of text: the number of its newlines, and one more when it
// does not end with one.
uint64_t countLines(std::string_view text);

// Whether splitLines can take text: its offsets fit 32 bits and its lines
// can be numbered with int.
bool fitsTextLines(std::string_view text, uint64_t lineCount);

// Cuts text, which fitsTextLines, into its lineCount lines (countLines).
void splitLines(std::string_view text, uint64_t lineCount, TextLines* lines);
void splitLines(std::string_view text, TextLines* lines);

// The blank rules of the comparison, for whatever shows its differences
// too: a line counts without the blanks (platform/text_bytes.h) at either
// end, and each run of blanks inside it counts as one space.

// The part of a line that counts: without the blanks at either end.
inline std::string_view withoutEdgeBlanks(std::string_view line) {
    size_t first = 0, last = line.size();
    while (first < last && isBlank(line[first])) ++first;
    while (last > first && isBlank(line[last - 1])) --last;
    return line.substr(first, last - first);
}

// Where the run of blanks that begins at line[at] ends (at itself where
// line[at] is no blank): the run counts as one space.
inline size_t endOfBlanks(std::string_view line, size_t at) {
    while (at < line.size() && isBlank(line[at])) ++at;
    return at;
}

// Whether two lines are equal once their blanks are compressed.
bool sameIgnoringBlanks(std::string_view a, std::string_view b);

// Gives each line a number, the same for lines equal under compressed
// blanks, in either text; numbers are small, from 0 up.
void numberLines(const TextLines& first, const TextLines& second,
                 std::vector<int>* firstIds, std::vector<int>* secondIds);
