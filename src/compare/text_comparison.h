// Comparing two texts held in memory, line by line under compressed
// blanks, within a memory budget.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "compare/line_diff.h"
#include "compare/text_lines.h"

// What comparing a text takes beyond its own bytes, per line, at most:
// offsets and ids of the lines, the numbering's table, and the search for
// the shortest edit script.
constexpr uint64_t kComparisonBytesPerLine = 48;

// What the comparison of two texts of these sizes holds at most.
uint64_t comparisonBytes(uint64_t firstSize, uint64_t firstLines, uint64_t secondSize,
                         uint64_t secondLines);

struct TextComparison {
    enum Outcome {
        kCompared,
        kFirstTooLarge,   ///< the first text alone exceeds the budget
        kSecondTooLarge,  ///< the two together do
    };
    Outcome outcome = kCompared;
    TextLines first;
    TextLines second;
    std::vector<DiffBlock> blocks;  ///< FC's blocks, empty when the texts are equal
};

// Compares first with second, which the caller holds (their bytes count
// toward budget). Refuses, before it allocates anything, texts whose
// comparison would exceed budget, and reports memory that runs out
// nonetheless the same way; it throws nothing.
TextComparison compareTexts(std::string_view first, std::string_view second, uint64_t budget);
