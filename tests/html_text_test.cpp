// The HTML report's text: the characters a changed line changed, found
// under the comparison's blank rules and never half a GBK character, and
// how they are marked; and the hidden bytes of a line with what the check
// sees before them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audit/analysis/character_diff.h"
#include "audit/analysis/file_analysis.h"
#include "audit/analysis/hidden_text.h"
#include "audit/analysis/memory_account.h"
#include "audit/output/html_text.h"
#include "model/blank_folding.h"
#include "model/gbk_text.h"

namespace {

// The line with each changed stretch in brackets.
std::string bracketed(const std::string& line, const std::vector<ByteRange>& changed) {
    std::string shown;
    size_t at = 0;
    for (const ByteRange& range : changed) {
        shown += line.substr(at, range.begin - at) + "[" + line.substr(range.begin, range.end - range.begin) + "]";
        at = range.end;
    }
    return shown + line.substr(at);
}

TEST(CharacterDiff, MarksWhatChangedUnderTheBlankRules) {
    const struct {
        const char* name;
        std::string left, right;  // GBK, but for the bytes that are no GBK
        std::string leftMarked, rightMarked;
    } cases[] = {
        {"a full-width colon became a colon and a blank", gbk("/* 考试题目：求和 */"), gbk("/* 考试题目: 求和 */"),
         gbk("/* 考试题目[：]求和 */"), gbk("/* 考试题目[: ]求和 */")},
        {"only a blank taken out", "    return 0;", "    return0;", "    return[ ]0;", "    return0;"},
        {"a tab put in where there was no blank", "    return 0;", "    return 0\t;", "    return 0;",
         "    return 0[\t];"},
        {"blanks at the ends and inside runs do not count", "    return 0;", "\treturn \t 0;  ", "    return 0;",
         "\treturn \t 0;  "},
        // 啊 is B0 A1 and 埃 B0 A3: the same lead byte, and yet the whole
        // character changed.
        {"GBK characters whole", gbk("x啊y"), gbk("x埃y"), gbk("x[啊]y"), gbk("x[埃]y")},
        {"an operator", "x = a + b;", "x = a - b;", "x = a [+] b;", "x = a [-] b;"},
        {"one side empty", "int a;", "", "[int a;]", ""},
        {"a byte that is no character", "a\xff" "b", "ab", "a[\xff]b", "ab"},
        {"a lead byte at the end", "ab\xd6", "ab", "ab[\xd6]", "ab"},
        {"changes apart", "f(a, b);", "g(a, c);", "[f](a, [b]);", "[g](a, [c]);"},
        {"a common character between changes is taken into them", "#include <stdio.h>", "#include <stdlib.h>",
         "#include <std[io].h>", "#include <std[lib].h>"},
        {"but not a longer common stretch", "int sum = total;", "int count = total2;", "int [sum] = total;",
         "int [count] = total[2];"},
    };
    for (const auto& c : cases) {
        CharacterDiff diff = diffCharacters(c.left, false, c.right, false);
        EXPECT_EQ(bracketed(c.left, diff.left), c.leftMarked) << c.name;
        EXPECT_EQ(bracketed(c.right, diff.right), c.rightMarked) << c.name;
    }
}

// The marks and the verdict never disagree: a line pair gets no mark
// exactly where the comparison's blank rules (the model's, written apart
// from the comparer) make the two lines one. Pairs of random lines of few
// kinds of byte, the second often the first with its blanks redone.
TEST(CharacterDiff, MarksNothingExactlyWhereTheComparisonSeesTheSameLine) {
    const std::string pieces[] = {"a", "b", " ", "\t", "  ", gbk("考"), "\xff"};
    uint32_t seed = 2026;
    auto below = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto randomLine = [&]() {
        std::string line;
        for (uint32_t n = below(8); n > 0; --n) line += pieces[below(7)];
        return line;
    };
    int same = 0, different = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string left = randomLine();
        std::string right;
        if (below(2) == 0) {
            right = randomLine();
        } else {
            // Each blank of left as one to three blanks, or left out.
            for (char c : left) {
                if (c != ' ' && c != '\t') {
                    right += c;
                    continue;
                }
                for (uint32_t n = below(4); n > 0; --n) right += below(2) == 0 ? ' ' : '\t';
            }
        }
        const bool alike = foldBlanks(left) == foldBlanks(right);
        (alike ? same : different)++;
        CharacterDiff diff = diffCharacters(left, false, right, false);
        EXPECT_EQ(diff.left.empty() && diff.right.empty(), alike)
            << "\"" << left << "\" and \"" << right << "\"";
    }
    // Both outcomes were met often.
    EXPECT_GT(same, 500);
    EXPECT_GT(different, 500);
}

TEST(CharacterDiff, ComparesAGbkLineWithAUtf8OneByTheirCharacters) {
    CharacterDiff same = diffCharacters(gbk("/* 考试 */"), false, "/* 考试 */", true);
    EXPECT_TRUE(same.left.empty() && same.right.empty());
    CharacterDiff one = diffCharacters(gbk("/* 考试 */"), false, "/* 考式 */", true);
    EXPECT_EQ(bracketed(gbk("/* 考试 */"), one.left), gbk("/* 考[试] */"));
    EXPECT_EQ(bracketed("/* 考式 */", one.right), "/* 考[式] */");  // three bytes of UTF-8, whole
}

TEST(CharacterDiff, KeepsItsWorkBoundedOnLongLines) {
    // Nothing in common at either end, and too long a middle to align:
    // each side's middle is one changed stretch.
    std::string left, right;
    for (int i = 0; i < 600; ++i) left += "ab", right += "ba";
    CharacterDiff diff = diffCharacters(left, false, right, false);
    ASSERT_EQ(diff.left.size(), 1u);
    ASSERT_EQ(diff.right.size(), 1u);
    EXPECT_EQ(diff.left[0].begin, 0u);
    EXPECT_EQ(diff.left[0].end, left.size());
    EXPECT_EQ(diff.right[0].end, right.size());
    // A long line with one change is still aligned exactly: what the lines
    // share at their ends is set aside first.
    std::string longLine(100000, 'x');
    std::string changed = longLine;
    changed[50000] = 'y';
    CharacterDiff one = diffCharacters(longLine, false, changed, false);
    ASSERT_EQ(one.right.size(), 1u);
    EXPECT_EQ(one.right[0].begin, 50000u);
    EXPECT_EQ(one.right[0].end, 50001u);
}

// Rows as "left:right", a line of neither side as "-", "~" after two lines
// whose characters are compared.
std::string rowsOf(const std::vector<LinePair>& rows) {
    std::string shown;
    for (const LinePair& row : rows) {
        shown += (shown.empty() ? "" : " ") + (row.left < 0 ? std::string("-") : std::to_string(row.left)) + ":" +
                 (row.right < 0 ? std::string("-") : std::to_string(row.right)) + (row.alike ? "~" : "");
    }
    return shown;
}

TEST(CharacterDiff, LinesUpChangedLinesByWhatTheyHaveInCommon) {
    const struct {
        const char* name;
        std::vector<std::string_view> left, right;
        std::string rows;
    } cases[] = {
        {"one line changed", {"    return 0;"}, {"    return 1;"}, "0:0~"},
        {"a line put in before a changed one", {"    return 0;"}, {"    int x = 1;", "    return 1;"}, "-:0 0:1~"},
        {"a line taken out between two changed ones", {"int a = 1;", "int b = 2;", "x(a, b);"},
         {"int a = 3;", "x(a, c);"}, "0:0~ 1:- 2:1~"},
        {"lines with little in common face each other, not alike", {"foo();"}, {"bar = 2;"}, "0:0"},
        {"an empty line is like none", {""}, {"x"}, "0:0"},
        {"lines between two pairs side by side", {"a = 1;", "foo();", "bar();", "b = 2;"},
         {"a = 3;", "zzz", "b = 4;"}, "0:0~ 1:1 2:- 3:2~"},
    };
    for (const auto& c : cases) EXPECT_EQ(rowsOf(alignLines(c.left, false, c.right, false)), c.rows) << c.name;
    // Too many pairs to weigh: from the top, taken as alike.
    std::vector<std::string_view> nine(9, "x"), eight(8, "y");
    ASSERT_GT(nine.size() * eight.size(), kMostPairsWeighed);
    std::vector<LinePair> rows = alignLines(nine, false, eight, false);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rowsOf({rows[7], rows[8]}), "7:7~ 8:-");
    // Few lines, but too long to weigh each against each: from the top too,
    // although the second line on the right is the one alike.
    std::string longLine(1000, 'a');
    std::vector<std::string_view> left{longLine, "b"}, right{"zzz", longLine};
    EXPECT_EQ(rowsOf(alignLines(left, false, right, false)), "0:0~ 1:1~");
    std::string shortLine(100, 'a');
    std::vector<std::string_view> shortLeft{shortLine, "b"}, shortRight{"zzz", shortLine};
    EXPECT_EQ(rowsOf(alignLines(shortLeft, false, shortRight, false)), "-:0 0:1~ 1:-");
}

TEST(MarkedLine, MarksStretchesAndShowsBlanksWhereTheyAreTheChange) {
    const std::string sp = "<span class=\"sp\" title=\"a blank\"> </span>";
    const struct {
        const char* name;
        std::string line;
        std::vector<ByteRange> changed;
        const char* tag;
        std::string html;
    } cases[] = {
        {"a character", gbk("题目：求和"), {{4, 6}}, "del", "题目<del>：</del>求和"},
        {"a blank at a stretch's end", gbk("目: 求"), {{2, 4}}, "ins", "目<ins>:" + sp + "</ins>求"},
        {"blanks alone", "return 0;", {{6, 7}}, "del", "return<del>" + sp + "</del>0;"},
        {"blanks inside a stretch stay plain", "x = a b;", {{4, 7}}, "ins", "x = <ins>a b</ins>;"},
        {"a tab to the next column of eight", "ab\tc", {{2, 3}}, "ins",
         "ab<ins><span class=\"tab\" title=\"a tab\">      </span></ins>c"},
        {"hostile text escaped inside a mark", "x</ins><script>", {{1, 15}}, "ins",
         "x<ins>&lt;/ins&gt;&lt;script&gt;</ins>"},
        {"a control byte as its picture", "a\x1b[2Jb", {{1, 5}}, "ins",
         "a<ins><span class=\"control\">\xe2\x90\x9b</span>[2J</ins>b"},
        {"a byte that is no GBK", "a\xff", {{1, 2}}, "del",
         "a<del><span class=\"bad\" title=\"not a character of the file's encoding\">\\xff</span></del>"},
        {"no change: tabs still expanded", "\tx", {}, "ins", "        x"},
    };
    for (const auto& c : cases) EXPECT_EQ(markedLineAsHtml(c.line, false, c.changed, c.tag), c.html) << c.name;
}

TEST(HiddenText, KeepsWhatTheCheckSeesOnTheLineBeforeTheHiddenBytes) {
    const struct {
        const char* name;
        std::string raw;
        std::vector<std::string> lines;  // "line by before|hidden" or "line by -|hidden" on a line wholly hidden
    } cases[] = {
        {"after a NUL", std::string("int a;\n    return 0;\0return 1060;\n}\n", 36),
         {"2 nul     return 0;|return 1060;"}},
        {"after a Ctrl-Z on its line, then whole lines", "}\n/* end */ \x1a" "int f;\nint g;\n",
         {"2 ctrl-z /* end */ |int f;", "3 ctrl-z -|int g;"}},
        {"a Ctrl-Z alone on its line", "}\n\x1a\nint f;\n", {"3 ctrl-z -|int f;"}},
        {"a Ctrl-Z first in the file", "\x1a" "x\n", {"1 ctrl-z |x"}},
    };
    for (const auto& c : cases) {
        MemoryAccount account(1 << 24);
        MemoryCharge charge(&account);
        FileAnalysis analysis;
        std::unique_ptr<PassBuffers> buffers(new PassBuffers);
        ASSERT_EQ(analyseFile(c.raw, &charge, buffers.get(), &analysis), AnalysisOutcome::kAnalysed) << c.name;
        std::vector<HiddenLine> hidden;
        ASSERT_TRUE(findHiddenLines(c.raw, analysis, &charge, &hidden)) << c.name;
        std::vector<std::string> lines;
        for (const HiddenLine& line : hidden)
            lines.push_back(std::to_string(line.line) + " " + flagName(line.by) + " " +
                            (line.hiderOnLine ? line.before : "-") + "|" + line.bytes);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

}  // namespace
