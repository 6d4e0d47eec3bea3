// The built tool given paths as consoles paste them: dragged into a
// Windows console in double quotation marks, into a Linux terminal in
// single ones followed by a blank. The files lie in a folder whose name
// holds a blank and Chinese characters, as an examinee's folder does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "tool_process.h"

namespace {

const std::string kTemplate = "int main(void)\n{\n    return 0;\n}\n/* Program End */\n";

// The names, in UTF-8, relative to the tool's directory.
const std::string kFolderName = "考生 张三";
const std::string kTemplateName = "原始 文件.c";
const std::string kAnswerName = "答案 1.c";

// The bytes an examinee types for a name: GBK, as the console gives it,
// with the platform's folder separator.
std::string typed(const std::string& utf8) {
    std::string bytes = gbk(utf8);
    if (windowsTool())
        for (char& c : bytes)
            if (c == '/') c = '\\';
    return bytes;
}

// The name of the file a typed name opens: natively the typed bytes are
// the name; Wine reads them in code page 936 and names its files in UTF-8.
std::string diskName(const std::string& utf8) {
    return windowsTool() ? utf8 : gbk(utf8);
}

std::string onDisk(const TemporaryDirectory& directory, const std::string& utf8) {
    return directory.file(diskName(utf8));
}

std::string answerPath() { return kFolderName + "/" + kAnswerName; }

// The template and the answer, the same text, in a fresh directory.
void prepareExam(const TemporaryDirectory& directory) {
    ASSERT_EQ(mkdir(onDisk(directory, kFolderName).c_str(), 0755), 0);
    writeFile(onDisk(directory, kTemplateName), kTemplate);
    writeFile(onDisk(directory, answerPath()), kTemplate);
    prepareToolDirectory(directory.path());
}

// A whole run without violations, for the paths as the tool takes them.
std::string cleanRun(const std::string& templatePath, const std::string& answerPath,
                     bool asked = true) {
    return platformLines((asked ? templatePrompt() + answerPrompt() : "") + limitHeading() +
                         verdict() +
                         comparisonReport(templatePath, answerPath + ".skip", noDifferences()) +
                         closingPrompt());
}

std::string asked(const std::string& failure) {
    return platformLines(templatePrompt() + answerPrompt() + failure);
}

// The form this platform's console pastes a path in: a Windows build
// takes single quotation marks as part of the name.
std::string pastedForm(const std::string& path) {
    return windowsTool() ? "\"" + path + "\"" : "'" + path + "' ";
}

struct PasteCase {
    const char* name;
    std::string input;
    std::function<std::string()> expected;
    int status;
    std::function<void(const TemporaryDirectory&)> prepare = [](const TemporaryDirectory&) {};
};

// Runs each case in a fresh exam directory and compares the whole output;
// afterwards the directory is as before: the masked copy is gone and no
// file was made under a name that still holds a quotation mark.
void runCases(const std::vector<PasteCase>& cases) {
    for (const PasteCase& c : cases) {
        TemporaryDirectory directory;
        prepareExam(directory);
        c.prepare(directory);
        const auto before = snapshot(directory.path());
        ToolResult result = runTool({}, c.input, directory.path());
        EXPECT_TRUE(sameText(result.output, c.expected())) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.errors, "") << c.name;
        EXPECT_TRUE(snapshot(directory.path()) == before) << c.name;
    }
}

TEST(PastedPaths, EachConsolesFormIsTakenWithoutItsMarks) {
    const std::string templatePath = typed(kTemplateName);
    const std::string answer = typed(answerPath());
    const bool keepsSingleMarks = windowsTool();
    runCases({
        {"Windows console: double marks",
         "\"" + templatePath + "\"\n\"" + answer + "\"\n\n",
         [&] { return cleanRun(templatePath, answer); }, 0},
        {"Linux terminal: single marks and a blank",
         "'" + templatePath + "' \n'" + answer + "' \n\n",
         [&] {
             return keepsSingleMarks ? asked(templateFailure("'" + templatePath + "' "))
                                     : cleanRun(templatePath, answer);
         },
         keepsSingleMarks ? 1 : 0},
        {"spaces and tabs around the marks",
         " \t\"" + templatePath + "\"  \n\t'" + answer + "'\t\n\n",
         [&] {
             return keepsSingleMarks ? asked(answerFailure("\t'" + answer + "'\t"))
                                     : cleanRun(templatePath, answer);
         },
         keepsSingleMarks ? 1 : 0},
        {"unquoted paths with blanks inside", templatePath + "\n" + answer + "\n\n",
         [&] { return cleanRun(templatePath, answer); }, 0},
    });
}

TEST(PastedPaths, TheMaskedCopyOfAPastedAnswerLiesNextToTheAnswer) {
    TemporaryDirectory directory;
    prepareExam(directory);
    const auto before = snapshot(directory.path());
    const std::string templatePath = typed(kTemplateName);
    const std::string answer = typed(answerPath());
    ToolProcess tool({}, directory.path());
    tool.write(pastedForm(templatePath) + "\n" + pastedForm(answer) + "\n");
    ASSERT_TRUE(tool.waitForOutput(platformLines(closingPrompt())));
    // While the tool waits: the copy beside the answer, and nothing else.
    EXPECT_EQ(readFile(onDisk(directory, answerPath() + ".skip")), platformLines(kTemplate));
    std::set<std::string> inFolder;
    for (const auto& entry : snapshot(onDisk(directory, kFolderName))) inFolder.insert(entry.first);
    EXPECT_EQ(inFolder, (std::set<std::string>{diskName(kAnswerName),
                                               diskName(kAnswerName + ".skip")}));
    std::set<std::string> atTop, atTopBefore;
    for (const auto& entry : snapshot(directory.path())) atTop.insert(entry.first);
    for (const auto& entry : before) atTopBefore.insert(entry.first);
    EXPECT_EQ(atTop, atTopBefore);

    tool.write("\n");
    tool.closeInput();
    ToolResult result = tool.finish();
    EXPECT_TRUE(sameText(result.output, cleanRun(templatePath, answer)));
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fileExists(onDisk(directory, answerPath() + ".skip")));
    EXPECT_TRUE(snapshot(directory.path()) == before);
}

TEST(PastedPaths, FailuresShowThePathAsTaken) {
    const std::string templatePath = typed(kTemplateName);
    const std::string answer = typed(answerPath());
    const std::string missing = typed("缺少 的.c");
    const std::string missingAnswer = typed(kFolderName + "/缺少.c");
    // A typed line is read as 199 bytes at most before any mark is taken
    // off: a name of 198 bytes in marks is cut before the closing one,
    // which with the newline is then read as the answer path. The name
    // exists: taken out of its marks first, it would fit.
    const std::string longName = std::string(196, 'n') + ".c";
    const bool keepsSingleMarks = windowsTool();
    runCases({
        {"template in double marks missing", "\"" + missing + "\"\n\"" + answer + "\"\n\n",
         [&] { return asked(templateFailure(missing)); }, 1},
        {"answer in double marks and blanks missing",
         "\"" + templatePath + "\"\n \"" + missingAnswer + "\"\t\n\n",
         [&] { return asked(answerFailure(missingAnswer)); }, 1},
        {"answer in single marks missing",
         "\"" + templatePath + "\"\n'" + missingAnswer + "' \n\n",
         [&] {
             return asked(answerFailure(keepsSingleMarks ? "'" + missingAnswer + "' "
                                                         : missingAnswer));
         },
         1},
        {"empty marks are an empty path", "\"\"\n\"" + answer + "\"\n\n",
         [&] { return asked(templateFailure("")); }, 1},
        {"masked copy of a pasted answer cannot be made",
         "\"" + templatePath + "\"\n\"" + answer + "\"\n\n",
         [&] { return asked(maskedFailure(answer + ".skip")); }, 1,
         [](const TemporaryDirectory& d) {
             ASSERT_EQ(mkdir(onDisk(d, answerPath() + ".skip").c_str(), 0755), 0);
         }},
        {"blanks before an unquoted path stay", "  " + templatePath + "\n" + answer + "\n\n",
         [&] { return asked(templateFailure("  " + templatePath)); }, 1},
        {"a lone opening mark stays", "\"" + templatePath + "\n" + answer + "\n\n",
         [&] { return asked(templateFailure("\"" + templatePath)); }, 1},
        {"a lone closing mark stays", templatePath + "\n" + answer + "\"\n\n",
         [&] { return asked(answerFailure(answer + "\"")); }, 1},
        {"marks around part of the path stay",
         "\"" + typed("原始 文件") + "\".c\n" + answer + "\n\n",
         [&] { return asked(templateFailure("\"" + typed("原始 文件") + "\".c")); }, 1},
        {"the limit counts the marks", "\"" + longName + "\"\n\n",
         [&] { return asked(templateFailure("\"" + longName)); }, 1,
         [&](const TemporaryDirectory& d) { writeFile(d.file(longName), kTemplate); }},
    });
}

// The longest line taken whole with its newline, 198 bytes, in marks.
TEST(PastedPaths, APathOf198BytesWithItsMarksIsTaken) {
    TemporaryDirectory directory;
    prepareExam(directory);
    const std::string name = std::string(194, 'n') + ".c";
    writeFile(directory.file(name), kTemplate);
    const std::string answer = typed(answerPath());
    ToolResult result = runTool({}, "\"" + name + "\"\n\"" + answer + "\"\n\n", directory.path());
    EXPECT_TRUE(sameText(result.output, cleanRun(name, answer)));
    EXPECT_EQ(result.status, 0);
}

// Arguments come without the marks the shell took off: any left belong to
// the name. ASCII names: Wine reads its own arguments as UTF-8.
TEST(PastedPaths, ArgumentsAreTakenAsGiven) {
    const bool keepsSingleMarks = windowsTool();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        std::function<std::string()> expected;
        int status;
    } cases[] = {
        {"template in double marks", {"\"template.c\"", "answer.c"}, "\n",
         [] { return platformLines(templateFailure("\"template.c\"")); }, 1},
        {"answer in single marks and a blank", {"template.c", "'answer.c' "}, "\n",
         [] { return platformLines(answerFailure("'answer.c' ")); }, 1},
        {"a name in single marks", {"template.c", "'a b.c'"}, "\n",
         [] { return cleanRun("template.c", "'a b.c'", false); }, 0},
        // Typed, the same name loses its marks where consoles paste in them.
        {"the name in single marks typed", {}, "template.c\n'a b.c'\n\n",
         [&] {
             return keepsSingleMarks ? cleanRun("template.c", "'a b.c'")
                                     : asked(answerFailure("a b.c"));
         },
         keepsSingleMarks ? 0 : 1},
    };
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        writeFile(directory.file("template.c"), kTemplate);
        writeFile(directory.file("answer.c"), kTemplate);
        writeFile(directory.file("'a b.c'"), kTemplate);
        prepareToolDirectory(directory.path());
        const auto before = snapshot(directory.path());
        ToolResult result = runTool(c.arguments, c.input, directory.path());
        EXPECT_TRUE(sameText(result.output, c.expected())) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.errors, "") << c.name;
        EXPECT_TRUE(snapshot(directory.path()) == before) << c.name;
    }
}

}  // namespace
