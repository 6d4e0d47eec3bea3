/*
 * Compares two texts within a byte budget: compareTexts counts each text's lines once and refuses
 * oversized input, then compareWithin splits both, gives lines equal under compressed blanks a
 * shared id, diffs the id sequences and groups the changes into FC blocks.
 */
#include "compare/text_comparison.h"

#include <new>
#include <stdexcept>

uint64_t comparisonBytes(uint64_t firstSize, uint64_t firstLines, uint64_t secondSize,
                         uint64_t secondLines) {
    // For example, texts of 1000 and 2000 bytes with 10 and 20 lines give 3000 + 48 * 30 = 4440
    // bytes.
    return firstSize + secondSize + kComparisonBytesPerLine * (firstLines + secondLines);
}

namespace {

void compareWithin(std::string_view first, uint64_t firstLines, std::string_view second,
                   uint64_t secondLines, TextComparison* result) {
    splitLines(first, firstLines, &result->first);
    splitLines(second, secondLines, &result->second);
    std::vector<int> firstIds, secondIds;
    numberLines(result->first, result->second, &firstIds, &secondIds);
    result->blocks = groupIntoBlocks(diffLineIds(firstIds, secondIds), result->first.count(),
                                     result->second.count());
}

}  // namespace

TextComparison compareTexts(std::string_view first, std::string_view second, uint64_t budget) {
    TextComparison result;
    uint64_t firstLines = countLines(first);
    uint64_t secondLines = countLines(second);
    // The first text is weighed alone, with the second's sizes zero, so that only its own cost
    // decides kFirstTooLarge.
    if (!fitsTextLines(first, firstLines) || comparisonBytes(first.size(), firstLines, 0, 0) > budget) {
        result.outcome = TextComparison::kFirstTooLarge;
        return result;
    }
    if (!fitsTextLines(second, secondLines) ||
        comparisonBytes(first.size(), firstLines, second.size(), secondLines) > budget) {
        result.outcome = TextComparison::kSecondTooLarge;
        return result;
    }
    try {
        compareWithin(first, firstLines, second, secondLines, &result);
    } catch (const std::bad_alloc&) {
        // Reset so that no lines or blocks from before the failure remain; memory that runs out is
        // reported like a pair over budget.
        result = TextComparison();
        result.outcome = TextComparison::kSecondTooLarge;
    } catch (const std::length_error&) {
        result = TextComparison();
        result.outcome = TextComparison::kSecondTooLarge;
    }
    return result;
}
