#include "compare/file_compare.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "compare/line_diff.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "texts/texts.h"

namespace {

constexpr int kTabWidth = 8;

// A whole file in text mode, cut into lines without their newlines.
struct FileLines {
    std::string text;
    std::vector<std::string_view> lines;
};

// Text mode only ever shortens a file, so its size on disk is room enough.
void reserveForFile(FILE* file, std::string* text) {
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && status.st_size > 0)
        text->reserve(static_cast<size_t>(status.st_size));
}

bool readWholeFile(const char* path, TextInput* input, std::string* text) {
    if (!openTextInput(input, path)) return false;
    reserveForFile(input->file, text);
    while (fillTextInput(input))
        text->append(input->data + input->next, input->end - input->next);
    bool failed = ferror(input->file) != 0;
    closeTextInput(input);
    return !failed;
}

size_t countNewlines(const std::string& text) {
    size_t count = 0;
    const char* end = text.data() + text.size();
    const char* next = text.data();
    while ((next = static_cast<const char*>(
                memchr(next, '\n', static_cast<size_t>(end - next)))) != nullptr) {
        ++count;
        ++next;
    }
    return count;
}

// A last line without its newline is still a line; an empty file has none.
void splitLines(FileLines* file) {
    file->lines.reserve(countNewlines(file->text) + 1);
    const char* end = file->text.data() + file->text.size();
    const char* start = file->text.data();
    while (start < end) {
        const char* newline =
            static_cast<const char*>(memchr(start, '\n', static_cast<size_t>(end - start)));
        const char* lineEnd = newline != nullptr ? newline : end;
        file->lines.emplace_back(start, static_cast<size_t>(lineEnd - start));
        start = lineEnd + 1;
    }
}

// Lines are numbered with int, as the report prints them.
bool readFileLines(const char* path, TextInput* input, FileLines* file) {
    if (!readWholeFile(path, input, &file->text)) return false;
    if (countNewlines(file->text) >= static_cast<size_t>(INT_MAX)) return false;
    splitLines(file);
    return true;
}

// Tabs become spaces up to the next multiple of eight columns, a column
// being one byte.
void expandTabs(std::string_view line, std::string* shown) {
    shown->clear();
    for (char c : line) {
        if (c == '\t')
            shown->append(kTabWidth - shown->size() % kTabWidth, ' ');
        else
            shown->push_back(c);
    }
}

// One file's half of a block: the path, then each line with its number.
void printBlockHalf(const char* path, const FileLines& file, LineRange range) {
    consoleWriteText(kCompareBlockMark);
    consoleWritePath(path);
    consoleWriteText("\n", 1);
    std::string shown;
    for (int i = range.begin; i < range.end; ++i) {
        consolePrint(kCompareLineNumber, i + 1);
        expandTabs(file.lines[i], &shown);
        consoleWriteText(shown.data(), shown.size());
        consoleWriteText("\n", 1);
    }
}

}  // namespace

void printFileComparison(const char* firstPath, const char* secondPath) {
    // Too large for the stack; one serves both files in turn.
    auto input = std::make_unique<TextInput>();
    FileLines first, second;
    std::vector<DiffBlock> blocks;
    // A file too large to hold (only a masked copy blown up by a tampered
    // region limit can be) is reported like one that cannot be read.
    const char* failing = firstPath;
    try {
        if (!readFileLines(firstPath, input.get(), &first)) {
            consolePrint(kCompareCannotOpen, firstPath);
            return;
        }
        failing = secondPath;
        if (!readFileLines(secondPath, input.get(), &second)) {
            consolePrint(kCompareCannotOpen, secondPath);
            return;
        }
        blocks = groupIntoBlocks(diffLines(first.lines, second.lines),
                                 static_cast<int>(first.lines.size()),
                                 static_cast<int>(second.lines.size()));
    } catch (const std::bad_alloc&) {
        consolePrint(kCompareCannotOpen, failing);
        return;
    } catch (const std::length_error&) {
        consolePrint(kCompareCannotOpen, failing);
        return;
    }
    consolePrint(kCompareComparing, firstPath, secondPath);
    if (blocks.empty()) {
        consoleWriteText(kCompareNoDifferences);
        return;
    }
    for (const DiffBlock& block : blocks) {
        printBlockHalf(firstPath, first, block.first);
        printBlockHalf(secondPath, second, block.second);
        consoleWriteText(kCompareBlockEnd);
    }
}
