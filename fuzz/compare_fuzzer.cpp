// The built-in comparer on two arbitrary files (the input's bytes before
// and after its first 0xFF byte; without one, the same bytes twice).
//
// Checked: files equal under the blank rules give no change and the report
// "no differences"; otherwise the changes and the common runs between them
// cover every line of each file once, common lines being equal under the
// blank rules; on small files the changes are as few as a longest common
// subsequence allows; each change lies in one block, blocks in order with
// at least two common lines between them and one line of context; and the
// printed report is exactly those blocks with each line under its own
// number.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "compare/file_compare.h"
#include "compare/line_diff.h"
#include "compare/text_lines.h"
#include "blank_folding.h"
#include "gbk_text.h"
#include "longest_common_subsequence.h"
#include "output_capture.h"
#include "text_mode_reference.h"

namespace {

std::string directory;

void fail(const char* what) {
    fprintf(stderr, "comparer invariant broken: %s\n", what);
    abort();
}

// The file's lines as the comparer reads them: text mode, a last line
// without newline still a line.
std::vector<std::string> fileLines(const std::string& bytes) {
    std::vector<std::string> lines = splitAfterNewlines(translateTextMode(bytes));
    for (std::string& line : lines)
        if (line.back() == '\n') line.pop_back();
    return lines;
}

// The comparer's changes for the two files' lines, numbered as it numbers
// them.
std::vector<LineChange> diffLines(const std::vector<std::string>& a,
                                  const std::vector<std::string>& b) {
    std::string aText, bText;
    for (const std::string& line : a) aText += line + "\n";
    for (const std::string& line : b) bText += line + "\n";
    TextLines aLines, bLines;
    splitLines(aText, &aLines);
    splitLines(bText, &bLines);
    std::vector<int> aIds, bIds;
    numberLines(aLines, bLines, &aIds, &bIds);
    return diffLineIds(aIds, bIds);
}

// a and b are lines in compressed form from here on.

// Lines [i, i + count) of a and [j, j + count) of b are pairwise equal.
bool commonRun(const std::vector<std::string>& a, int i, const std::vector<std::string>& b,
               int j, int count) {
    for (int k = 0; k < count; ++k)
        if (a[i + k] != b[j + k]) return false;
    return true;
}

bool validRange(LineRange range, int low, int count) {
    return low <= range.begin && range.begin <= range.end && range.end <= count;
}

void checkChanges(const std::vector<std::string>& a, const std::vector<std::string>& b,
                  const std::vector<LineChange>& changes) {
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    bool equal = n == m && commonRun(a, 0, b, 0, n);
    if (equal != changes.empty()) fail("equal files and no changes do not go together");
    int i = 0, j = 0;
    int changed = 0;
    for (size_t c = 0; c < changes.size(); ++c) {
        const LineChange& change = changes[c];
        if (!validRange(change.first, i, n) || !validRange(change.second, j, m))
            fail("change out of order or out of the file");
        int gap = change.first.begin - i;
        if (gap != change.second.begin - j) fail("common run of unequal lengths");
        if (c > 0 && gap < 1) fail("changes not separated by a common line");
        if (!commonRun(a, i, b, j, gap)) fail("unequal lines in a common run");
        if (change.first.begin == change.first.end && change.second.begin == change.second.end)
            fail("empty change");
        changed += (change.first.end - change.first.begin) + (change.second.end - change.second.begin);
        i = change.first.end;
        j = change.second.end;
    }
    if (n - i != m - j || !commonRun(a, i, b, j, n - i)) fail("unequal tail");
    if (n <= 100 && m <= 100 &&
        changed != n + m - 2 * static_cast<int>(longestCommonSubsequence(a, b)))
        fail("not a shortest edit script");
}

void checkBlocks(const std::vector<LineChange>& changes, const std::vector<DiffBlock>& blocks,
                 int n, int m) {
    size_t c = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const DiffBlock& block = blocks[k];
        if (c == changes.size()) fail("block without a change");
        const LineChange& firstChange = changes[c];
        if (block.first.begin != std::max(0, firstChange.first.begin - 1) ||
            block.second.begin != std::max(0, firstChange.second.begin - 1))
            fail("block does not start one line before its first change");
        while (c + 1 < changes.size() &&
               changes[c + 1].first.begin - changes[c].first.end < 2)
            ++c;
        const LineChange& lastChange = changes[c];
        ++c;
        if (block.first.end != std::min(n, lastChange.first.end + 1) ||
            block.second.end != std::min(m, lastChange.second.end + 1))
            fail("block does not end one line after its last change");
        if (k > 0 && block.first.begin < blocks[k - 1].first.end)
            fail("blocks overlap");
    }
    if (c != changes.size()) fail("change outside every block");
}

std::string expandTabs(const std::string& line) {
    std::string shown;
    for (char c : line) {
        if (c == '\t')
            shown.append(8 - shown.size() % 8, ' ');
        else
            shown += c;
    }
    return shown;
}

std::string blockHalf(const std::string& path, const std::vector<std::string>& lines,
                      LineRange range) {
    std::string text = "***** " + path + "\n";
    for (int i = range.begin; i < range.end; ++i) {
        char number[16];
        snprintf(number, sizeof number, "%5d:  ", i + 1);
        text += number + expandTabs(lines[i]) + "\n";
    }
    return text;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        fclose(file) != 0)
        fail("cannot write a file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startOutputCapture();
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/compare-fuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) fail("mkdtemp");
    directory = pattern;
    atexit([] {
        unlink((directory + "/first.c").c_str());
        unlink((directory + "/second.c").c_str());
        rmdir(directory.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t separator = bytes.find('\xff');
    std::string firstBytes = bytes.substr(0, separator);
    std::string secondBytes = separator == std::string::npos ? bytes : bytes.substr(separator + 1);

    std::vector<std::string> a = fileLines(firstBytes), b = fileLines(secondBytes);
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    std::vector<LineChange> changes = diffLines(a, b);
    std::vector<std::string> aCompressed, bCompressed;
    for (const std::string& line : a) aCompressed.push_back(foldBlanks(line));
    for (const std::string& line : b) bCompressed.push_back(foldBlanks(line));
    checkChanges(aCompressed, bCompressed, changes);
    std::vector<DiffBlock> blocks = groupIntoBlocks(changes, n, m);
    checkBlocks(changes, blocks, n, m);

    const std::string firstPath = directory + "/first.c", secondPath = directory + "/second.c";
    writeBytes(firstPath, firstBytes);
    writeBytes(secondPath, secondBytes);
    printFileComparison(firstPath.c_str(), secondPath.c_str());
    std::string report = takeCapturedOutput();
    static const std::string comparing = gbk("正在比较文件 "), conjunction = gbk(" 和 "),
                             noDifferences = gbk("FC: 找不到差异\n\n");
    std::string expected = comparing + firstPath + conjunction + secondPath + "\n";
    if (blocks.empty()) expected += noDifferences;
    for (const DiffBlock& block : blocks)
        expected += blockHalf(firstPath, a, block.first) + blockHalf(secondPath, b, block.second) +
                    "*****\n\n";
    if (report != expected) {
        fprintf(stderr, "report:\n%s\nexpected:\n%s\n", report.c_str(), expected.c_str());
        fail("report differs");
    }
    return 0;
}
