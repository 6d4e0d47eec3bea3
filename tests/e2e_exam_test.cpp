// An exam-like template and answers to it: a C program with a code region,
// a line slot and an inline slot, GBK comments and CR LF line ends, checked
// by the built tool. Whole outputs and masked copies are compared.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "tool_process.h"

namespace {

using Lines = std::vector<std::string>;

Lines templateLines() {
    return {
        gbk("/* 考试题目：计算 1 到 10 的和 */"),
        "#include <stdio.h>",
        "",
        "int main(void)",
        "{",
        "    int i, sum = 0;",
        "/* User Code Begin(Limit: lines<=3, lineLen<=40) */",
        "",
        "",
        "",
        "/* User Code End */",
        gbk("    /* userCode(<30字符) */"),
        "    " + kHolder,
        "    printf(\"%d\\n\", sum);",
        "    " + kHolder + gbk("  /* userCode(<20字符) */"),
        "    return 0;",
        "}",
        "/* Program End */",
    };
}

Lines answerLines() {
    return {
        gbk("/* 考试题目：计算 1 到 10 的和 */"),
        "#include <stdio.h>",
        "",
        "int main(void)",
        "{",
        "    int i, sum = 0;",
        "/* User Code Begin(Limit: lines<=3, lineLen<=40) */",
        "    for (i = 1; i <= 10; i++)  ",
        "    {",
        "        sum += i;",
        "    }",
        "/* User Code End */",
        gbk("    /* userCode(<30字符) */"),
        gbk("    sum = sum * 2; /* 翻倍 */"),
        "    printf(\"%d\\n\", sum);",
        "    sum = sum + 1;  " + gbk("/* userCode(<20字符) */"),
        "    return 0;",
        "}",
        "/* Program End */",
    };
}

// Appends lineEnd after every line, the last included, so the text ends with a line end; an empty
// list gives an empty string.
std::string joined(const Lines& lines, const std::string& lineEnd) {
    std::string text;
    for (const std::string& line : lines) text += line + lineEnd;
    return text;
}

// Line numbers are 1-based, as in the tool's messages; lines is taken by value, so the caller's
// list stays as it was and calls nest, as in the every-kind case.
Lines without(Lines lines, int lineNumber) {
    lines.erase(lines.begin() + (lineNumber - 1));
    return lines;
}

Lines replaced(Lines lines, int lineNumber, const std::string& line) {
    lines[lineNumber - 1] = line;
    return lines;
}

// Inserts added so that its first line gets number beforeLine; one past the last line appends, as
// 20 does on the 19-line answer.
Lines inserted(Lines lines, int beforeLine, const Lines& added) {
    lines.insert(lines.begin() + (beforeLine - 1), added.begin(), added.end());
    return lines;
}

// One run of the tool on answer; masked holds the lines expected in answer.c.skip while the tool
// waits at its closing prompt.
struct ExamCase {
    const char* name;
    Lines answer;
    std::string report;  // everything between the heading and the closing prompt
    Lines masked;
};

class ExamCheck : public testing::Test {
protected:
    // Every case in a test shares this template, written with LF ends, while expectCase writes
    // answers with CR LF, so each check also spans the two line-end styles.
    void SetUp() override { writeFile(directory.file("template.c"), joined(templateLines(), "\n")); }

    void expectCase(const ExamCase& c) {
        writeFile(directory.file("answer.c"), joined(c.answer, "\r\n"));
        ToolProcess tool({"template.c", "answer.c"}, directory.path());
        // The tool holds at its closing prompt until a line is typed; the masked copy can be read
        // only in that window, since it must be gone once the tool finishes.
        ASSERT_TRUE(tool.waitForOutput(platformLines(closingPrompt()))) << c.name;
        // Whatever the answer's CR LF, the masked copy is expected with the platform's line ends.
        EXPECT_EQ(readFile(directory.file("answer.c.skip")), platformLines(joined(c.masked, "\n")))
            << c.name;
        // An empty line answers the prompt and closing input lets the tool end; finish() then
        // gives the whole output, status and error text.
        tool.write("\n");
        tool.closeInput();
        ToolResult result = tool.finish();
        EXPECT_EQ(result.output, platformLines(limitHeading() + c.report + closingPrompt()))
            << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.errors, "") << c.name;
        EXPECT_FALSE(fileExists(directory.file("answer.c.skip"))) << c.name;
    }

    TemporaryDirectory directory;
};

// A report that runs the comparison is the verdict followed by the comparison of template.c with
// the masked copy; body is the comparer's text, or noDifferences().
std::string compared(const std::string& body) {
    return verdict() + comparisonReport("template.c", "answer.c.skip", body);
}

TEST_F(ExamCheck, CleanAnswerMasksToTheTemplate) {
    expectCase({"clean", answerLines(), compared(noDifferences()), templateLines()});
}

TEST_F(ExamCheck, EachKindOfViolation) {
    const ExamCase cases[] = {
        {"too many region lines",
         inserted(answerLines(), 11, {"        sum += 1;", "        sum -= 1;"}),
         tooManyMessage(12, 3, 4), templateLines()},
        {"region line too long",
         replaced(answerLines(), 10, "        total_of_all_numbers += i * weight_factor;"),
         tooLongMessage(10, 40, 43), templateLines()},
        {"slot line too long", replaced(answerLines(), 14, "    sum = sum * 2 + sum / 3 - sum % 7;"),
         tooLongMessage(14, 30, 35), without(templateLines(), 13)},
        {"inline slot too long",
         replaced(answerLines(), 16, "    sum = sum + 1 + 2 + 3 + 4;  " + gbk("/* userCode(<20字符) */")),
         tooLongMessage(16, 20, 26), without(templateLines(), 15)},
        {"code after the end marker", inserted(answerLines(), 20, {"int extra;"}),
         afterEndMessage(20), templateLines()},
        {"every kind at once",
         inserted(inserted(replaced(replaced(answerLines(), 14,
                                             "    sum = sum * 2 + sum / 3 - sum % 7;"),
                                    16, "    sum = sum + 1 + 2 + 3 + 4;  " +
                                            gbk("/* userCode(<20字符) */")),
                           11, {"        sum += 1;", "        sum -= 1;"}),
                  22, {"", "  ", "int extra;"}),
         tooManyMessage(12, 3, 4) + tooLongMessage(16, 30, 35) + tooLongMessage(18, 20, 26) +
             afterEndMessage(24),
         without(without(templateLines(), 15), 13)},
    };
    for (const ExamCase& c : cases) expectCase(c);
}

TEST_F(ExamCheck, ChangedFixedTextShowsInTheComparison) {
    const std::string changedFirst = gbk("/* 考试题目：计算 1 到 100 的和 */");
    const ExamCase cases[] = {
        {"changed declaration", replaced(answerLines(), 6, "    int i, sum = 1;"),
         compared("***** template.c\n"
                  "    5:  {\n"
                  "    6:      int i, sum = 0;\n"
                  "    7:  /* User Code Begin(Limit: lines<=3, lineLen<=40) */\n"
                  "***** answer.c.skip\n"
                  "    5:  {\n"
                  "    6:      int i, sum = 1;\n"
                  "    7:  /* User Code Begin(Limit: lines<=3, lineLen<=40) */\n"
                  "*****\n\n"),
         replaced(templateLines(), 6, "    int i, sum = 1;")},
        {"changed GBK comment on the first line", replaced(answerLines(), 1, changedFirst),
         compared("***** template.c\n"
                  "    1:  " + gbk("/* 考试题目：计算 1 到 10 的和 */") + "\n"
                  "    2:  #include <stdio.h>\n"
                  "***** answer.c.skip\n"
                  "    1:  " + changedFirst + "\n"
                  "    2:  #include <stdio.h>\n"
                  "*****\n\n"),
         replaced(templateLines(), 1, changedFirst)},
        {"tab in a changed line", replaced(answerLines(), 17, "\treturn 1;"),
         compared("***** template.c\n"
                  "   15:      " + kHolder + gbk("  /* userCode(<20字符) */") + "\n"
                  "   16:      return 0;\n"
                  "   17:  }\n"
                  "***** answer.c.skip\n"
                  "   15:      " + kHolder + gbk("  /* userCode(<20字符) */") + "\n"
                  "   16:          return 1;\n"
                  "   17:  }\n"
                  "*****\n\n"),
         replaced(templateLines(), 16, "\treturn 1;")},
        // A CR before the CR LF: the line reads as "return 0;" and a CR,
        // which a compiler takes for a line end of its own. On Windows the
        // masked copy's line ends in CR CR LF and FC shows it.
        {"a carriage return before a fixed line's end", replaced(answerLines(), 17, "    return 0;\r"),
         compared("***** template.c\n"
                  "   15:      " + kHolder + gbk("  /* userCode(<20字符) */") + "\n"
                  "   16:      return 0;\n"
                  "   17:  }\n"
                  "***** answer.c.skip\n"
                  "   15:      " + kHolder + gbk("  /* userCode(<20字符) */") + "\n"
                  "   16:      return 0;\r\n"
                  "   17:  }\n"
                  "*****\n\n"),
         replaced(templateLines(), 16, "    return 0;\r")},
        {"blanks changed only", replaced(answerLines(), 6, "\tint  i,\tsum = 0;   "),
         compared(noDifferences()), replaced(templateLines(), 6, "\tint  i,\tsum = 0;")},
        {"line removed from the region's surroundings", without(answerLines(), 3),
         compared("***** template.c\n"
                  "    2:  #include <stdio.h>\n"
                  "    3:  \n"
                  "    4:  int main(void)\n"
                  "***** answer.c.skip\n"
                  "    2:  #include <stdio.h>\n"
                  "    3:  int main(void)\n"
                  "*****\n\n"),
         without(templateLines(), 3)},
    };
    for (const ExamCase& c : cases) expectCase(c);
}

// Paths hold blanks, quotation marks, shell substitutions and, on Windows, & and parentheses; had
// any reached a shell outside its quotation marks, a pwned file would appear, which the final loop
// rules out.
TEST(ExamPaths, PathsWithBlanksQuotesAndCommandsAreComparedWithoutRunningAnything) {
    TemporaryDirectory directory;
    // A Windows name holds no quotation mark; there the command interpreter
    // runs the comparison, and & would end its command were the quotation
    // marks around a path not to hold.
    const bool windows = windowsTool();
    const std::string folder = windows ? "my exam & (1) $(touch pwned) `touch pwned2`"
                                       : "my exam $(touch pwned) `touch pwned2`";
    // The folder must exist before either file can be written into it.
    ASSERT_EQ(mkdir(directory.file(folder).c_str(), 0755), 0);
    const std::string templatePath =
        folder + (windows ? "/t 'a';copy nul pwned3.c & rem.c" : "/t \"1\" 'a';touch pwned3.c");
    // The answer path as typed: GBK bytes, a blank and $HOME, which must stay literal.
    const std::string answerPath = folder + "/" + gbk("答案") + " $HOME.c";
    // A Windows build names files in Unicode: the GBK path typed at code
    // page 936 (Wine in a zh_CN locale) is a UTF-8 name on the Unix side.
    const std::string answerFile = windows ? folder + "/答案 $HOME.c" : answerPath;
    writeFile(directory.file(templatePath), joined(templateLines(), "\n"));
    writeFile(directory.file(answerFile), joined(answerLines(), "\n"));
    // No arguments, so the tool asks for both paths; r at the closing prompt runs the check again
    // with the same paths without asking again, and the last empty line ends it.
    ToolResult result =
        runTool({}, templatePath + "\n" + answerPath + "\nr\n\n", directory.path());
    const std::string oneRun = limitHeading() + verdict() +
                               comparisonReport(templatePath, answerPath + ".skip",
                                                noDifferences()) +
                               closingPrompt();
    EXPECT_EQ(result.output,
              platformLines(templatePrompt() + answerPrompt() + oneRun + "\n\n\n\n" + oneRun));
    EXPECT_EQ(result.status, 0);
    // Both the tool's directory and the folder are checked, the places a stray command would have
    // made its file.
    for (const char* name : {"pwned", "pwned2", "pwned3.c"}) {
        EXPECT_FALSE(fileExists(directory.file(name))) << name;
        EXPECT_FALSE(fileExists(directory.file(folder + "/" + name))) << name;
    }
}

}  // namespace
