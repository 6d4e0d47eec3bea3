// Typed lines as consoles paste a path, and the path the tool takes from
// them. The lines are the typed ones without their newline, as the driver
// hands them over.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "driver/check_paths.h"
#include "driver/pasted_path.h"
#include "test_support.h"

namespace {

// Whether this build takes single quotation marks off a typed path: Linux
// terminals paste a path in them, on Windows they may be part of a name.
#ifdef _WIN32
constexpr bool kSingleQuotesArePasted = false;
#else
constexpr bool kSingleQuotesArePasted = true;
#endif

// The path taken from typed, read back from an array of the driver's size
// whose bytes after the typed line are checked to be untouched.
std::string takenFrom(const std::string& typed) {
    char path[sizeof(CheckPaths::templatePath)];
    memset(path, '#', sizeof path);
    memcpy(path, typed.c_str(), typed.size() + 1);
    takePastedPath(path);
    const size_t after = typed.size() + 1;
    EXPECT_EQ(std::string(path + after, sizeof path - after), std::string(sizeof path - after, '#'))
        << "written past the typed line " << testing::PrintToString(typed);
    return std::string(path);
}

struct PastedCase {
    const char* name;
    std::string typed;
    std::string taken;
    /// What a Windows build takes, where it differs: single quotation
    /// marks stay there.
    std::optional<std::string> takenOnWindows = std::nullopt;
};

TEST(TakePastedPath, TakesOffOnePairOfEnclosingMarksAndTheBlanksAroundThem) {
    const std::string longest(kPathLimit - 2, 'x');
    const PastedCase cases[] = {
        {"Windows console drop", gbk("\"D:\\考生 张三\\t.c\""), gbk("D:\\考生 张三\\t.c")},
        {"Linux terminal drop with its trailing blank", gbk("'/home/exam/考生 张三/t.c' "),
         gbk("/home/exam/考生 张三/t.c"), gbk("'/home/exam/考生 张三/t.c' ")},
        {"double marks on Linux", "\"/home/x y/t.c\"", "/home/x y/t.c"},
        {"spaces and tabs before and after double marks", " \t\"a b.c\"\t ", "a b.c"},
        {"tab after single marks", "'a b.c'\t", "a b.c", "'a b.c'\t"},
        {"blanks before single marks", "  '/x y/t.c'", "/x y/t.c", "  '/x y/t.c'"},
        {"blanks inside stay", "\" a.c\t\"", " a.c\t"},
        {"empty double marks", "\"\"", ""},
        {"empty double marks between blanks", " \"\"\t", ""},
        {"empty single marks", "''", "", "''"},
        {"only one pair comes off", "\"\"a b\"\"", "\"a b\""},
        {"three marks", "\"\"\"", "\""},
        {"double marks inside", "\"a\"b\".c\"", "a\"b\".c"},
        {"a single mark inside double marks", "\"it's a.c\"", "it's a.c"},
        {"double marks inside single marks", "'\"a b.c\"'", "\"a b.c\"", "'\"a b.c\"'"},
        {"GBK right next to the marks", gbk("\"张三\""), gbk("张三")},
        {"GBK right next to single marks", gbk("'张 三' "), gbk("张 三"), gbk("'张 三' ")},
        {"longest typed line", "\"" + longest + "\"", longest},
    };
    for (const PastedCase& c : cases) {
        const std::string& expected =
            kSingleQuotesArePasted ? c.taken : c.takenOnWindows.value_or(c.taken);
        EXPECT_EQ(takenFrom(c.typed), expected) << c.name;
    }
}

TEST(TakePastedPath, LeavesALineWithoutEnclosingMarksAsTyped) {
    const struct {
        const char* name;
        std::string typed;
    } cases[] = {
        {"empty line", ""},
        {"blanks only", " \t "},
        {"plain path", "exam/answer.c"},
        {"blanks around a plain path", "  a.c  "},
        {"tabs around a plain path", "\ta b.c\t"},
        {"a lone double mark", "\""},
        {"a lone single mark", "'"},
        {"a lone mark between blanks", " \" "},
        {"opening mark only", "\"a.c"},
        {"closing mark only", "a.c\""},
        {"marks around part of the path", "\"a\".c"},
        {"single marks around part of the path", "'a'.c"},
        {"marks inside", "a\" \"b"},
        {"blank and more after the closing mark", "\"a.c\" x"},
        {"mixed marks", "\"a.c'"},
        {"mixed marks the other way", "'a.c\""},
        {"carriage return is not a blank", "\"a.c\"\r"},
        {"vertical tab is not a blank", "\v\"a.c\""},
        {"full-width space is not a blank", gbk("　\"a.c\"")},
        {"full-width marks are not pasting marks", gbk("“a b.c”")},
        {"GBK path", gbk("D:\\考生 张三\\t.c")},
    };
    for (const auto& c : cases) EXPECT_EQ(takenFrom(c.typed), c.typed) << c.name;
}

}  // namespace
