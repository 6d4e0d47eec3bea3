#include "compare/file_compare.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "compare/text_comparison.h"
#include "platform/console.h"
#include "platform/gbk_bytes.h"
#include "platform/memory_budget.h"
#include "platform/text_bytes.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "texts/texts.h"

namespace {

// How a file's bytes become the text compared.
enum class Reading {
    kTextMode,  ///< any file, as the C runtime of Windows reads it in text mode
    kAsWritten, ///< a file this program wrote in text mode: the text it wrote
};

// Reads path as reading says, as long as its bytes stay within budget.
// Returns false when it cannot be read or is too large.
bool readText(const char* path, uint64_t budget, Reading reading, WholeFile* file) {
    if (file->read(path, budget) != WholeFile::kRead) return false;
    // Written with LF line ends, the bytes are the text: text mode would
    // take the CR of a CR that was written before a newline.
    if (reading == Reading::kAsWritten && !kTextWritesCrLf) return true;
    file->shrinkTo(applyTextMode(file->data(), file->size(), false).length);
    return true;
}

// Writes a line with each tab turned into spaces up to the next multiple
// of eight columns, a column being one byte, a piece at a time. A piece
// never ends inside a GBK character as the terminal's converter reads it
// (a byte that pairs with no trail byte stands alone), so that no two
// pieces can meet in bytes that steer a terminal.
void writeExpanded(std::string_view line) {
    char piece[4096];
    static_assert(sizeof piece >= kTabWidth, "a tab's spaces fit in a piece");
    size_t used = 0;
    size_t column = 0;
    for (size_t at = 0; at < line.size();) {
        size_t length = line[at] == '\t' ? kTabWidth - column % kTabWidth
                                         : gbkCharacterLength(line.data() + at, line.size() - at);
        if (used + length > sizeof piece) {
            consoleWriteText(piece, used);
            used = 0;
        }
        if (line[at] == '\t') {
            memset(piece + used, ' ', length);
            ++at;
        } else {
            memcpy(piece + used, line.data() + at, length);
            at += length;
        }
        used += length;
        column += length;
    }
    consoleWriteText(piece, used);
}

// One file's half of a block: the path, then each line with its number.
void printBlockHalf(const char* path, const TextLines& lines, LineRange range) {
    consoleWriteText(kCompareBlockMark);
    consoleWritePath(path);
    consoleWriteText("\n", 1);
    for (int i = range.begin; i < range.end; ++i) {
        consolePrint(kCompareLineNumber, i + 1);
        writeExpanded(lines.line(i));
        consoleWriteText("\n", 1);
    }
}

void printReport(const char* firstPath, const char* secondPath, const TextComparison& result) {
    consolePrint(kCompareComparing, firstPath, secondPath);
    if (result.blocks.empty()) {
        consoleWriteText(kCompareNoDifferences);
        return;
    }
    for (const DiffBlock& block : result.blocks) {
        printBlockHalf(firstPath, result.first, block.first);
        printBlockHalf(secondPath, result.second, block.second);
        consoleWriteText(kCompareBlockEnd);
    }
}

// Compares the two files, the second read as secondReading says, and
// prints the report.
void printComparison(const char* firstPath, const char* secondPath, Reading secondReading,
                     uint64_t budget) {
    WholeFile first, second;
    TextComparison result;
    // Everything is allocated before the report starts; printing it
    // allocates nothing.
    const char* failing = firstPath;
    try {
        if (readText(firstPath, budget, Reading::kTextMode, &first)) {
            failing = secondPath;
            if (readText(secondPath, budget - first.size(), secondReading, &second)) {
                result = compareTexts(first.bytes(), second.bytes(), budget);
                if (result.outcome == TextComparison::kFirstTooLarge)
                    failing = firstPath;
                else if (result.outcome == TextComparison::kCompared)
                    failing = nullptr;
            }
        }
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    if (failing != nullptr) {
        consolePrint(kCompareCannotOpen, failing);
        return;
    }
    printReport(firstPath, secondPath, result);
}

}  // namespace

void printFileComparison(const char* firstPath, const char* secondPath, uint64_t budget) {
    printComparison(firstPath, secondPath, Reading::kTextMode, budget);
}

void printFileComparison(const char* firstPath, const char* secondPath) {
    printFileComparison(firstPath, secondPath, comparisonMemoryBudget());
}

void printMaskedCopyComparison(const char* templatePath, const char* maskedPath, uint64_t budget) {
    printComparison(templatePath, maskedPath, Reading::kAsWritten, budget);
}

void printMaskedCopyComparison(const char* templatePath, const char* maskedPath) {
    printMaskedCopyComparison(templatePath, maskedPath, comparisonMemoryBudget());
}
