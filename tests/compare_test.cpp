// The built-in comparer: the line diff on its own, then the report that
// FC /N /W prints, for files on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "compare/file_compare.h"
#include "compare/line_diff.h"
#include "compare/text_lines.h"
#include "platform/terminal_text.h"
#include "model/blank_folding.h"
#include "model/longest_common_subsequence.h"
#include "test_support.h"

// Found by argument-dependent lookup, so beside the types: in the global
// namespace.
static bool operator==(const LineRange& a, const LineRange& b) {
    // Ranges are half-open [begin, end), as the printer below shows them; both bounds must agree,
    // so two empty ranges at different positions differ, which keeps the place of an insertion or
    // deletion under test.
    return a.begin == b.begin && a.end == b.end;
}

// A block is equal when its ranges in both files are; with the printer below this lets gtest
// compare and show vectors of blocks.
static bool operator==(const DiffBlock& a, const DiffBlock& b) {
    return a.first == b.first && a.second == b.second;
}

// Prints a block as {[b,e) [b,e)} so a failed expectation names the ranges.
static std::ostream& operator<<(std::ostream& out, const DiffBlock& block) {
    return out << "{[" << block.first.begin << "," << block.first.end << ") ["
               << block.second.begin << "," << block.second.end << ")}";
}

namespace {

using namespace std::string_literals;

// ---------------------------------------------------------------------------
// Lines compared as FC /W compares them

struct BlankCase {
    const char* name;
    std::string a;
    std::string b;
    // Expected answer, the same with the arguments in either order.
    bool same;
};

TEST(SameIgnoringBlanks, FoldsSpacesAndTabsOnly) {
    // Only space and tab fold: a run of them anywhere counts as one blank, and at either end as
    // none. Yet a blank never matches an empty gap between two characters, as "ab" against "a b"
    // shows.
    const BlankCase cases[] = {
        {"identical", "a b", "a b", true},
        {"leading blanks", " \t a b", "a b", true},
        {"trailing blanks", "a b \t", "a b", true},
        {"inner run of blanks", "a \t  b", "a b", true},
        {"tab for space", "a\tb", "a b", true},
        {"blank line and empty line", " \t ", "", true},
        {"blanks do not vanish inside", "ab", "a b", false},
        {"carriage return is no blank", "a\r", "a", false},
        {"vertical tab is no blank", "a\vb", "a b", false},
        {"form feed is no blank", "\fa", "a", false},
        {"case matters", "Int", "int", false},
        {"one line a prefix of the other", "a b", "a b c", false},
        {"nul is an ordinary byte", "a\0b"s, "a\0c"s, false},
    };
    // Each pair is checked both ways, so the comparison must be symmetric.
    for (const BlankCase& c : cases) {
        EXPECT_EQ(sameIgnoringBlanks(c.a, c.b), c.same) << c.name;
        EXPECT_EQ(sameIgnoringBlanks(c.b, c.a), c.same) << c.name << " (swapped)";
    }
}

// numberLines gives each line of both files an integer id, so that two lines share an id exactly
// when they are equal under blank folding, across files as well as within one. Here "abcdefghij"
// and " abcdefghij" share kind l, while "abcdefghi j" is a kind of its own.
TEST(NumberLines, SharesIdsAcrossFilesForLinesEqualUnderBlanks) {
    // Each line with the kind it belongs to: equal kinds, equal ids.
    const std::vector<std::pair<std::string, char>> lines = {
        {"x", 'x'}, {" x ", 'x'}, {"y", 'y'}, {"a  b", 'a'}, {"", 'e'},     // first text
        {"x\t", 'x'}, {"y", 'y'}, {"z", 'z'}, {"a\tb", 'a'}, {"ab", 'b'},  // second
        {" \t", 'e'}, {"a b ", 'a'}, {"\ta\t \tb", 'a'}, {"abcdefghij", 'l'},
        {"abcdefghi j", 'm'}, {" abcdefghij", 'l'},
    };
    // The first five entries of lines make the first file, the rest the second.
    const size_t firstCount = 5;
    std::string firstText, secondText;
    for (size_t i = 0; i < lines.size(); ++i)
        (i < firstCount ? firstText : secondText) += lines[i].first + "\n";
    TextLines first, second;
    splitLines(firstText, &first);
    splitLines(secondText, &second);
    std::vector<int> firstIds, secondIds;
    numberLines(first, second, &firstIds, &secondIds);
    ASSERT_EQ(firstIds.size(), firstCount);
    ASSERT_EQ(secondIds.size(), lines.size() - firstCount);
    std::vector<int> ids = firstIds;
    ids.insert(ids.end(), secondIds.begin(), secondIds.end());
    // Every pair of lines, in both orders and across both files, is compared, so ids must neither
    // merge two kinds nor split one.
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = 0; j < lines.size(); ++j)
            EXPECT_EQ(ids[i] == ids[j], lines[i].second == lines[j].second)
                << '"' << lines[i].first << "\" against \"" << lines[j].first << '"';
}

// The empty text has no lines, and a final newline ends a line without starting another. Only LF
// cuts, so a carriage return before it stays in the line, as "a\r" shows.
TEST(SplitLines, CutsAtNewlinesAndKeepsALastLineWithoutOne) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n b \n", {"a\r", " b "}},
    };
    for (const auto& c : cases) {
        TextLines lines;
        splitLines(c.text, &lines);
        // countLines must agree with the number of lines splitLines produces.
        EXPECT_EQ(countLines(c.text), c.lines.size()) << c.text;
        std::vector<std::string> found;
        for (int i = 0; i < lines.count(); ++i) found.emplace_back(lines.line(i));
        EXPECT_EQ(found, c.lines) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Changes grouped into FC's blocks

struct GroupCase {
    const char* name;
    std::vector<LineChange> changes;
    int firstCount;
    int secondCount;
    // Expected blocks, each a half-open range of lines in each file with its context included.
    std::vector<DiffBlock> blocks;
};

TEST(GroupIntoBlocks, AddsContextAndMergesChangesWithOneCommonLineBetween) {
    const GroupCase cases[] = {
        {"no changes", {}, 4, 4, {}},
        {"changed line inside", {{{2, 3}, {2, 3}}}, 5, 5, {{{1, 4}, {1, 4}}}},
        {"insertion at the start", {{{0, 0}, {0, 2}}}, 3, 5, {{{0, 1}, {0, 3}}}},
        {"deletion at the end", {{{3, 5}, {3, 3}}}, 5, 3, {{{2, 5}, {2, 3}}}},
        {"whole file replaced", {{{0, 3}, {0, 2}}}, 3, 2, {{{0, 3}, {0, 2}}}},
        {"one common line between",
         {{{1, 2}, {1, 2}}, {{3, 4}, {3, 5}}}, 6, 7, {{{0, 5}, {0, 6}}}},
        {"chain of three, one common line between each",
         {{{1, 2}, {1, 1}}, {{3, 4}, {2, 3}}, {{5, 6}, {4, 5}}}, 7, 6, {{{0, 7}, {0, 6}}}},
        {"two common lines between",
         {{{1, 2}, {1, 2}}, {{4, 5}, {4, 5}}}, 7, 7, {{{0, 3}, {0, 3}}, {{3, 6}, {3, 6}}}},
        {"many common lines between", {{{0, 1}, {0, 1}}, {{9, 10}, {9, 9}}}, 10, 9,
         {{{0, 2}, {0, 2}}, {{8, 10}, {8, 9}}}},
    };
    for (const GroupCase& c : cases) {
        std::vector<DiffBlock> blocks = groupIntoBlocks(c.changes, c.firstCount, c.secondCount);
        EXPECT_EQ(blocks, c.blocks) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The diff itself, against an independent longest-common-subsequence count

// Checks that changes are a valid edit script from first to second: in
// order, none empty, each pair separated by common lines that are equal
// and as many in both files. Returns the lines the script changes.
int checkEditScript(const std::vector<int>& first, const std::vector<int>& second,
                    const std::vector<LineChange>& changes) {
    // i and j walk the first and second sequences in step: each common run advances both, and each
    // change jumps them to its ends.
    int i = 0;
    int j = 0;
    int changed = 0;
    // A common run must be as long in both files and pair equal ids line by line; if the lengths
    // differ, the loop still stops at the shorter end after recording the failure.
    auto checkCommonRun = [&](int firstEnd, int secondEnd) {
        EXPECT_EQ(firstEnd - i, secondEnd - j) << "common run before line " << i;
        for (; i < firstEnd && j < secondEnd; ++i, ++j)
            EXPECT_EQ(first[i], second[j]) << "lines " << i << " and " << j;
    };
    for (size_t k = 0; k < changes.size(); ++k) {
        const LineChange& change = changes[k];
        // From the second change on, begin must exceed the end of the change before, so that two
        // changes with no common line between them are rejected.
        if (k > 0) {
            EXPECT_GT(change.first.begin, i) << "changes must not touch";
        }
        checkCommonRun(change.first.begin, change.second.begin);
        EXPECT_LE(change.first.begin, change.first.end);
        EXPECT_LE(change.second.begin, change.second.end);
        // A change must remove or add at least one line.
        EXPECT_TRUE(change.first.end > change.first.begin ||
                    change.second.end > change.second.begin)
            << "empty change at " << i;
        // Lines removed and lines added both count toward the total.
        changed += change.first.end - change.first.begin;
        changed += change.second.end - change.second.begin;
        i = change.first.end;
        j = change.second.end;
    }
    // After the last change, the rest of both files must be one equal run.
    checkCommonRun(static_cast<int>(first.size()), static_cast<int>(second.size()));
    return changed;
}

// The length is drawn from 0 to maxLength inclusive, so empty sequences occur, and each id from 0
// to alphabet - 1.
std::vector<int> randomIds(std::mt19937* random, int maxLength, int alphabet) {
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> id(0, alphabet - 1);
    std::vector<int> ids(length(*random));
    for (int& value : ids) value = id(*random);
    return ids;
}

// A second sequence made from the first by a few edits, so that the
// tests see small differences as well as unrelated sequences.
std::vector<int> edited(std::mt19937* random, std::vector<int> ids, int alphabet) {
    std::uniform_int_distribution<int> edits(0, 4);
    std::uniform_int_distribution<int> id(0, alphabet - 1);
    // Zero to four edits; with zero the copy equals the original.
    for (int n = edits(*random); n > 0; --n) {
        // at may equal the size, which lets an insertion append; a deletion or replacement at that
        // position is skipped.
        size_t at = std::uniform_int_distribution<size_t>(0, ids.size())(*random);
        switch (std::uniform_int_distribution<int>(0, 2)(*random)) {
        case 0:
            ids.insert(ids.begin() + static_cast<long>(at), id(*random));
            break;
        case 1:
            if (at < ids.size()) ids.erase(ids.begin() + static_cast<long>(at));
            break;
        default:
            if (at < ids.size()) ids[at] = id(*random);
            break;
        }
    }
    return ids;
}

// A shortest script changes n + m - 2 * LCS lines. For [1,2,3] against [1,3,4] the LCS is 2, so 3
// + 3 - 4 = 2 lines: 2 removed and 4 added.
TEST(DiffLineIds, GivesAShortestEditScript) {
    // A fixed seed keeps every trial reproducible.
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 600; ++trial) {
        // Alphabets of one to six ids: small ones give many equal lines and many equally short
        // scripts.
        int alphabet = 1 + trial % 6;
        std::vector<int> first = randomIds(&random, 40, alphabet);
        // Even trials compare unrelated sequences, odd ones a sequence with a lightly edited copy
        // of itself.
        std::vector<int> second =
            trial % 2 == 0 ? randomIds(&random, 40, alphabet) : edited(&random, first, alphabet);
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<LineChange> changes = diffLineIds(first, second);
        int changed = checkEditScript(first, second, changes);
        int lcs = static_cast<int>(longestCommonSubsequence(first, second));
        EXPECT_EQ(changed, static_cast<int>(first.size() + second.size()) - 2 * lcs);
    }
}

// Large differences, some far past the cost cap: the script may then be
// longer than the shortest, but it must still be a correct one.
TEST(DiffLineIds, StaysCorrectPastTheCostCap) {
    std::mt19937 random(7);
    std::vector<int> fewKinds;
    // Thirty thousand ids of only four kinds: long sequences with a great many matches between
    // them.
    for (int i = 0; i < 30000; ++i) fewKinds.push_back(static_cast<int>(random() % 4));
    std::vector<int> fewKindsToo;
    for (int i = 0; i < 25000; ++i) fewKindsToo.push_back(static_cast<int>(random() % 4));

    std::vector<int> distinct, otherDistinct, braces, otherBraces;
    for (int i = 0; i < 20000; ++i) {
        distinct.push_back(i);
        otherDistinct.push_back(20000 + i);
        // Unrelated code that shares only its punctuation lines.
        braces.push_back(i % 5 == 0 ? 0 : 2 + i);
        otherBraces.push_back(i % 7 == 0 ? 0 : i % 11 == 0 ? 1 : 30000 + i);
    }
    struct Pair {
        const char* name;
        // References, bound to vectors that live until the loop ends.
        const std::vector<int>& first;
        const std::vector<int>& second;
    };
    const Pair pairs[] = {
        {"four kinds of line, random", fewKinds, fewKindsToo},
        {"nothing in common", distinct, otherDistinct},
        {"only braces in common", braces, otherBraces},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        // Only validity is checked here, not the count of changed lines.
        checkEditScript(pair.first, pair.second, diffLineIds(pair.first, pair.second));
    }
}

// ---------------------------------------------------------------------------
// The printed report

void replaceAll(std::string* text, const std::string& mark, const std::string& by) {
    // Searching resumes after the inserted text, so a replacement that itself contains the mark is
    // not replaced again and the loop ends.
    for (size_t at = text->find(mark); at != std::string::npos; at = text->find(mark, at)) {
        text->replace(at, mark.size(), by);
        at += by.size();
    }
}

// The report as FC words it, in UTF-8 with <1> and <2> for the paths,
// made GBK by iconv.
std::string expectedReport(const std::string& utf8, const std::string& firstPath,
                           const std::string& secondPath) {
    // The conversion runs before the paths go in, so the paths appear in the report byte for byte.
    std::string report = gbk(utf8);
    replaceAll(&report, "<1>", firstPath);
    replaceAll(&report, "<2>", secondPath);
    return report;
}

// Returns everything printFileComparison writes while it runs.
std::string comparisonOutput(const std::string& firstPath, const std::string& secondPath) {
    return captureOutput(
        [&] { printFileComparison(firstPath.c_str(), secondPath.c_str()); });
}

// The heading, which the cases below expect only when both files could be opened.
const std::string kHeading = "正在比较文件 <1> 和 <2>\n";
// What follows the heading when no block differs.
const std::string kNoDifferences = "FC: 找不到差异\n\n";

struct ReportCase {
    const char* name;
    std::string first;
    std::string second;
    std::string report;  // after kHeading
};

TEST(PrintFileComparison, PrintsFcReport) {
    // Blank folding, CR LF against LF, and a Ctrl-Z that ends the data even inside a line all
    // leave files equal. A block shows its lines for the first file, then the second, each
    // numbered right-aligned in five columns before a colon and two blanks; a six-digit number
    // simply widens. Tabs expand to columns of eight: in "\tint\tv;" the first tab gives eight
    // spaces, and the second, after eleven characters, five.
    const ReportCase cases[] = {
        {"equal files", "int main()\n{\n}\n", "int main()\n{\n}\n", kNoDifferences},
        {"both empty", "", "", kNoDifferences},
        {"crlf against lf", "a\r\nb\r\n", "a\nb\n", kNoDifferences},
        {"blanks compressed are equal", "  int  x = 1;\t\n\tf(a,\t b);\n",
         "int x = 1;\nf(a, b);  \n", kNoDifferences},
        {"blank line against empty line", "a\n \t\nb\n", "a\n\nb\n", kNoDifferences},
        {"missing final newline", "a\nb", "a\nb\n", kNoDifferences},
        {"ctrl-z ends the data", "a\nb\n\x1a" "c\n", "a\nb\n", kNoDifferences},
        {"ctrl-z inside a line", "a\nb\x1a" "c\n", "a\nb", kNoDifferences},
        {"blanks removed inside a line", "int x;\n", "intx;\n",
         "***** <1>\n    1:  int x;\n***** <2>\n    1:  intx;\n*****\n\n"},
        {"lone carriage return", "a\rb\n", "ab\n",
         "***** <1>\n    1:  a\rb\n***** <2>\n    1:  ab\n*****\n\n"},
        {"case differs", "Int\n", "int\n",
         "***** <1>\n    1:  Int\n***** <2>\n    1:  int\n*****\n\n"},
        {"changed line", "a\nb\nc\nd\n", "a\nB\nc\nd\n",
         "***** <1>\n    1:  a\n    2:  b\n    3:  c\n"
         "***** <2>\n    1:  a\n    2:  B\n    3:  c\n*****\n\n"},
        {"inserted line", "a\nb\nc\n", "a\nb\nX\nc\n",
         "***** <1>\n    2:  b\n    3:  c\n"
         "***** <2>\n    2:  b\n    3:  X\n    4:  c\n*****\n\n"},
        {"deleted line", "a\nb\nX\nc\n", "a\nb\nc\n",
         "***** <1>\n    2:  b\n    3:  X\n    4:  c\n"
         "***** <2>\n    2:  b\n    3:  c\n*****\n\n"},
        {"first line changed", "X\nb\nc\n", "a\nb\nc\n",
         "***** <1>\n    1:  X\n    2:  b\n***** <2>\n    1:  a\n    2:  b\n*****\n\n"},
        {"last line changed", "a\nb\nX\n", "a\nb\nc\n",
         "***** <1>\n    2:  b\n    3:  X\n***** <2>\n    2:  b\n    3:  c\n*****\n\n"},
        {"last line changed, no final newline", "a\nb", "a\nc",
         "***** <1>\n    1:  a\n    2:  b\n***** <2>\n    1:  a\n    2:  c\n*****\n\n"},
        {"empty against one line", "", "a\n", "***** <1>\n***** <2>\n    1:  a\n*****\n\n"},
        {"changes with one common line between", "a\nX\nc\nY\ne\nf\n", "a\nx\nc\ny\ne\nf\n",
         "***** <1>\n    1:  a\n    2:  X\n    3:  c\n    4:  Y\n    5:  e\n"
         "***** <2>\n    1:  a\n    2:  x\n    3:  c\n    4:  y\n    5:  e\n*****\n\n"},
        {"changes with two common lines between", "a\nX\nc\nd\nY\nf\n", "a\nx\nc\nd\ny\nf\n",
         "***** <1>\n    1:  a\n    2:  X\n    3:  c\n"
         "***** <2>\n    1:  a\n    2:  x\n    3:  c\n*****\n\n"
         "***** <1>\n    4:  d\n    5:  Y\n    6:  f\n"
         "***** <2>\n    4:  d\n    5:  y\n    6:  f\n*****\n\n"},
        {"tabs shown as spaces to columns of eight", "abcdefg\tz\n\tint\tv;\n",
         "abcdefg\tz\n\tint\tw;\n",
         "***** <1>\n    1:  abcdefg z\n    2:          int     v;\n"
         "***** <2>\n    1:  abcdefg z\n    2:          int     w;\n*****\n\n"},
        {"nul bytes shown", "a\0b\n"s, "a\0c\n"s,
         "***** <1>\n    1:  a\0b\n***** <2>\n    1:  a\0c\n*****\n\n"s},
        {"file content passed on unchanged", gbk("中文\n"), gbk("中 文\n"),
         "***** <1>\n    1:  中文\n***** <2>\n    1:  中 文\n*****\n\n"},
        {"numbers wider than five digits", repeated("x\n", 100000) + "y\n",
         repeated("x\n", 100000) + "z\n",
         "***** <1>\n100000:  x\n100001:  y\n***** <2>\n100000:  x\n100001:  z\n*****\n\n"},
    };
    // Both files are rewritten at the same two paths for every case, so the expected report can
    // name them.
    TemporaryDirectory directory;
    const std::string firstPath = directory.file("template.c");
    const std::string secondPath = directory.file("answer.c.skip");
    for (const ReportCase& c : cases) {
        writeFile(firstPath, c.first);
        writeFile(secondPath, c.second);
        // The heading is prepended before the conversion and path substitution, so both are
        // applied to the whole expected text.
        EXPECT_EQ(comparisonOutput(firstPath, secondPath),
                  expectedReport(kHeading + c.report, firstPath, secondPath))
            << c.name;
    }
}

// At a UTF-8 terminal each line of the report is converted a piece at a
// time. A byte that is no GBK character (0xFF) must not make a piece end
// between the two bytes of the next character: left unconverted, C2 and
// 9B would reach the terminal as the control sequence introducer. Every
// position of that character around the end of a piece is tried.
TEST(PrintFileComparison, AtAUtf8TerminalNoPieceSplitsACharacter) {
    TemporaryDirectory directory;
    const std::string firstPath = directory.file("template.c");
    const std::string secondPath = directory.file("answer.c.skip");
    // What should reach the terminal: the 0xFF byte passed on as it is, then the character
    // converted to UTF-8, then the rest unchanged.
    const std::string shown = "\xff" "聸2J";  // 聸 is GBK C2 9B
    // Each padding shifts the 0xFF byte and the character after it by one position relative to the
    // end of a piece.
    for (size_t padding = 4070; padding <= 4100; ++padding) {
        std::string line = std::string(padding, 'a') + "\xff\xc2\x9b" "2J";
        writeFile(firstPath, "x\n");
        writeFile(secondPath, line + "\n");
        // Conversion is switched on only around the comparison and off again before checking, so
        // later tests see bytes unchanged.
        terminalTextSetConversion(true);
        std::string output = comparisonOutput(firstPath, secondPath);
        terminalTextSetConversion(false);
        EXPECT_NE(output.find(std::string(padding, 'a') + shown + "\n"), std::string::npos)
            << "padding of " << padding;
        // The raw pair must appear nowhere in the output.
        EXPECT_EQ(output.find("\xc2\x9b"), std::string::npos) << "padding of " << padding;
    }
}

struct UnreadableCase {
    const char* name;
    bool firstReadable;
    bool secondReadable;
    std::string report;
};

// When a file cannot be opened, only the error line is printed, without the heading; when both
// fail, the first is named.
TEST(PrintFileComparison, NamesTheFirstFileThatCannotBeOpened) {
    const UnreadableCase cases[] = {
        {"first missing", false, true, "FC: 无法打开 <1>\n"},
        {"second missing", true, false, "FC: 无法打开 <2>\n"},
        {"both missing", false, false, "FC: 无法打开 <1>\n"},
    };
    TemporaryDirectory directory;
    const std::string existing = directory.file("present.c");
    writeFile(existing, "a\n");
    const std::string missing = directory.file("absent.c");
    for (const UnreadableCase& c : cases) {
        std::string firstPath = c.firstReadable ? existing : missing;
        // The missing second path differs from the missing first, so the report shows which one it
        // named.
        std::string secondPath = c.secondReadable ? existing : missing + ".skip";
        EXPECT_EQ(comparisonOutput(firstPath, secondPath),
                  expectedReport(c.report, firstPath, secondPath))
            << c.name;
    }
    // A directory as the second file counts as one that cannot be opened.
    EXPECT_EQ(comparisonOutput(existing, directory.path()),
              expectedReport("FC: 无法打开 <2>\n", existing, directory.path()))
        << "a directory";
    // Opens, but reading at offset 0 fails: nothing is mapped there.
    const std::string unreadable = "/proc/self/mem";
    EXPECT_EQ(comparisonOutput(unreadable, existing),
              expectedReport("FC: 无法打开 <1>\n", unreadable, existing))
        << "a read error";
}

// The budget must cover each file's bytes plus 48 per line, charged for the first file before the
// second. Here the first needs 4 + 2 * 48 = 100 and the second 2 + 48 = 50. A budget of 150 is
// enough, 149 fails on the second, 100 still admits the first alone, and 99 or less fails on the
// first.
TEST(PrintFileComparison, AFileOverTheMemoryBudgetCannotBeOpened) {
    TemporaryDirectory directory;
    const std::string first = directory.file("template.c");
    const std::string second = directory.file("answer.c.skip");
    writeFile(first, "a\nb\n");  // 4 bytes, 2 lines
    writeFile(second, "a\n");     // 2 bytes, 1 line
    const uint64_t needed = 4 + 2 + 3 * 48;
    const struct {
        uint64_t budget;
        std::string report;
    } cases[] = {
        {needed, kHeading + "***** <1>\n    1:  a\n    2:  b\n***** <2>\n    1:  a\n*****\n\n"},
        {needed - 1, "FC: 无法打开 <2>\n"},
        {4 + 2 * 48, "FC: 无法打开 <2>\n"},
        {4 + 2 * 48 - 1, "FC: 无法打开 <1>\n"},
        {3, "FC: 无法打开 <1>\n"},  // not even its bytes fit
        {0, "FC: 无法打开 <1>\n"},
    };
    for (const auto& c : cases) {
        std::string output =
            captureOutput([&] { printFileComparison(first.c_str(), second.c_str(), c.budget); });
        EXPECT_EQ(output, expectedReport(c.report, first, second)) << "budget " << c.budget;
    }
}

// ---------------------------------------------------------------------------
// Random files: the report, read back, accounts for every line

struct ShownLine {
    // 1-based line number as printed.
    int number;
    std::string text;
};

struct ShownBlock {
    // Lines shown for the first file, in order; the list is empty when the block holds none from
    // it.
    std::vector<ShownLine> first;
    std::vector<ShownLine> second;
};

// Reads a report back into its blocks; fails the test on anything that
// is not in the report's form.
class ReportReader {
public:
    // The marks and heading carry the exact paths, so reading fails if the report names another
    // file.
    ReportReader(const std::string& report, std::string firstPath, std::string secondPath)
        : rest_(report), firstMark_("***** " + firstPath + "\n"),
          secondMark_("***** " + secondPath + "\n"),
          heading_(expectedReport(kHeading, firstPath, secondPath)) {}

    // A report is the heading followed either by the no-differences message and nothing more, or
    // by one or more blocks. Each block is two marked line lists closed by "*****" and a blank
    // line; a heading with nothing after it is rejected.
    bool read(std::vector<ShownBlock>* blocks) {
        if (!take(heading_)) return false;
        if (take(gbk(kNoDifferences))) return rest_.empty();
        while (!rest_.empty()) {
            ShownBlock block;
            if (!take(firstMark_) || !readLines(&block.first)) return false;
            if (!take(secondMark_) || !readLines(&block.second)) return false;
            if (!take("*****\n\n")) return false;
            blocks->push_back(block);
        }
        return !blocks->empty();
    }

private:
    // Consumes expected only if rest_ begins with it; otherwise rest_ is left as it was.
    bool take(const std::string& expected) {
        if (rest_.compare(0, expected.size(), expected) != 0) return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    bool readLines(std::vector<ShownLine>* lines) {
        // A '*' at the start of a line begins the next mark and ends this list.
        while (!rest_.empty() && rest_[0] != '*') {
            size_t colon = rest_.find(":  ");
            size_t newline = rest_.find('\n');
            // The first ":  " must come before the line's newline.
            if (colon == std::string_view::npos || newline == std::string_view::npos ||
                newline < colon)
                return false;
            int number = std::atoi(std::string(rest_.substr(0, colon)).c_str());
            // The number must be exactly as the report pads it: the round trip through widthFive
            // rejects leading zeros, extra blanks or a stray prefix that atoi would accept.
            if (rest_.substr(0, colon) != widthFive(number)) return false;
            lines->push_back({number, std::string(rest_.substr(colon + 3, newline - colon - 3))});
            rest_.remove_prefix(newline + 1);
        }
        return true;
    }

    // Right-aligns to five columns without cutting wider numbers: 42 gives "   42", and 100000
    // stays "100000".
    static std::string widthFive(int number) {
        std::string digits = std::to_string(number);
        return std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits;
    }

    // A view into the report passed to the constructor, which must outlive the reader.
    std::string_view rest_;
    std::string firstMark_;
    std::string secondMark_;
    std::string heading_;
};

// Lines equal under blanks ("c d", "  c  d", "c\td "; also "" and "\t") and near misses ("e f g"
// against "ef g") make both equal and differing runs likely.
const std::vector<std::string> kLinePool = {
    "a", "b", "c d", "  c  d", "c\td ", "}", "", "\t", "e f g", "ef g",
};

std::vector<std::string> randomLines(std::mt19937* random) {
    // Zero to 25 lines, so empty files occur.
    std::vector<std::string> lines(std::uniform_int_distribution<int>(0, 25)(*random));
    for (std::string& line : lines) line = kLinePool[(*random)() % kLinePool.size()];
    return lines;
}

// The lines as a file: each ends in LF or CR LF; the last may end in
// none, unless it is empty and would vanish.
std::string fileBytes(std::mt19937* random, const std::vector<std::string>& lines) {
    std::string bytes;
    for (size_t i = 0; i < lines.size(); ++i) {
        bytes += lines[i];
        bool mayEndBare = i + 1 == lines.size() && !lines[i].empty();
        switch ((*random)() % (mayEndBare ? 3 : 2)) {
        case 0: bytes += "\n"; break;
        case 1: bytes += "\r\n"; break;
        default: break;
        }
    }
    return bytes;
}

// From least to least + 2 characters, each a space or a tab.
std::string randomBlanks(std::mt19937* random, int least) {
    std::string blanks;
    for (int n = least + static_cast<int>((*random)() % 3); n > 0; --n)
        blanks += (*random)() % 2 == 0 ? ' ' : '\t';
    return blanks;
}

// The same line with other blanks: the words kept, every blank run redone.
std::string respaced(std::mt19937* random, const std::string& line) {
    // Each space of the folded line becomes a run of one to three blanks, and zero to two blanks
    // are added at each end.
    std::string words = foldBlanks(line);
    std::string result = randomBlanks(random, 0);
    for (char c : words) result += c == ' ' ? randomBlanks(random, 1) : std::string(1, c);
    return result + randomBlanks(random, 0);
}

// One file's side of the report read back: the lines not shown stand in
// runs between the blocks, equal to the other file's runs; put together
// with the shown lines they give the file again.
struct Reassembly {
    // Reassembled first file: its shown lines, with its hidden lines taken from the second file.
    std::vector<std::string> first;
    std::vector<std::string> second;
};

// Appends to each reassembled file the hidden lines up to (not including)
// 0-based lines firstStop and secondStop, taking each from the other file.
void addCommonRun(const std::vector<std::string>& first, const std::vector<std::string>& second,
                  int firstStop, int secondStop, Reassembly* files) {
    // The run starts where each reassembled file has got to so far, and its length must be the
    // same in both.
    int i = static_cast<int>(files->first.size());
    int j = static_cast<int>(files->second.size());
    ASSERT_EQ(firstStop - i, secondStop - j) << "unequal common runs before lines "
                                             << i + 1 << " and " << j + 1;
    for (; i < firstStop; ++i, ++j) {
        // Each hidden line is copied from the other file, so the final comparison passes only if
        // the lines the report left out really match under folding.
        files->first.push_back(second[j]);
        files->second.push_back(first[i]);
    }
}

void addShownLines(const std::vector<ShownLine>& shown, std::vector<std::string>* file) {
    for (const ShownLine& line : shown) {
        // Shown lines must continue the numbering exactly, with no gap, no overlap and no going
        // back.
        ASSERT_EQ(line.number, static_cast<int>(file->size()) + 1) << "out of place";
        file->push_back(line.text);
    }
}

int firstShownIndex(const std::vector<ShownLine>& shown, const std::vector<std::string>& sofar) {
    // A side with no lines shown starts where that file's reassembly already stands, so no common
    // run may come before the block.
    return shown.empty() ? static_cast<int>(sofar.size()) : shown.front().number - 1;
}

std::vector<std::string> compressedAll(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const std::string& line : lines) result.push_back(foldBlanks(line));
    return result;
}

void checkReportAccountsForEveryLine(const std::vector<std::string>& first,
                                     const std::vector<std::string>& second,
                                     const std::vector<ShownBlock>& blocks) {
    Reassembly files;
    for (const ShownBlock& block : blocks) {
        // Hidden lines before the block, up to its first shown line in each file.
        ASSERT_NO_FATAL_FAILURE(addCommonRun(first, second,
                                             firstShownIndex(block.first, files.first),
                                             firstShownIndex(block.second, files.second),
                                             &files));
        ASSERT_NO_FATAL_FAILURE(addShownLines(block.first, &files.first));
        ASSERT_NO_FATAL_FAILURE(addShownLines(block.second, &files.second));
    }
    // Whatever follows the last block must be a common run reaching the end of both files.
    ASSERT_NO_FATAL_FAILURE(addCommonRun(first, second, static_cast<int>(first.size()),
                                         static_cast<int>(second.size()), &files));
    // Comparing after folding lets the copied hidden lines differ from the originals in blanks
    // only.
    EXPECT_EQ(compressedAll(files.first), compressedAll(first));
    EXPECT_EQ(compressedAll(files.second), compressedAll(second));
}

TEST(PrintFileComparison, ReportOfRandomFilesAccountsForEveryLine) {
    std::mt19937 random(1234);
    TemporaryDirectory directory;
    const std::string firstPath = directory.file("first.c");
    const std::string secondPath = directory.file("second.c");
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<std::string> first = randomLines(&random);
        std::vector<std::string> second = randomLines(&random);
        writeFile(firstPath, fileBytes(&random, first));
        writeFile(secondPath, fileBytes(&random, second));
        std::string report = comparisonOutput(firstPath, secondPath);
        std::vector<ShownBlock> blocks;
        // Every report must parse; a failure ends the test and prints the report.
        ASSERT_TRUE(ReportReader(report, firstPath, secondPath).read(&blocks)) << report;
        // Lines from the pool hold no carriage return, so the line endings fileBytes chooses must
        // not count: blocks appear exactly when the folded lines differ.
        bool equal = compressedAll(first) == compressedAll(second);
        EXPECT_EQ(blocks.empty(), equal);
        checkReportAccountsForEveryLine(first, second, blocks);
    }
}

TEST(PrintFileComparison, FilesEqualUnderBlanksHaveNoDifferences) {
    std::mt19937 random(99);
    TemporaryDirectory directory;
    const std::string firstPath = directory.file("first.c");
    const std::string secondPath = directory.file("second.c");
    // The paths are fixed, so the expected report is built once.
    const std::string noDifferences =
        expectedReport(kHeading + kNoDifferences, firstPath, secondPath);
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<std::string> first = randomLines(&random);
        std::vector<std::string> second;
        // The same words on every line, with new blanks.
        for (const std::string& line : first) second.push_back(respaced(&random, line));
        writeFile(firstPath, fileBytes(&random, first));
        writeFile(secondPath, fileBytes(&random, second));
        EXPECT_EQ(comparisonOutput(firstPath, secondPath), noDifferences);
    }
}

}  // namespace
