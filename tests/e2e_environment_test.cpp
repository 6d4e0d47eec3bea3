// The built tool on a bad day: a disk that fills up, a memory cap, an
// answer whose region marker asks for a billion lines, bytes meant to steer
// the terminal, and a terminal whose locale is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "tool_process.h"

namespace {

bool emulated() {
    // An empty variable counts as unset: only a non-empty launcher means the tool runs through it.
    const char* launcher = getenv("ANSWER_CHECK_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

// AddressSanitizer reserves terabytes of address space: a cap on it does
// not show what the tool itself would hold.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// "int vN;" lines. For 1,000 lines: 9 lines of 8 bytes, 90 of 9, 900 of 10 and one of 11 give
// 9,893 bytes.
std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "int v" + std::to_string(i) + ";\n";
    return text;
}

// ---------------------------------------------------------------------------
// A masked copy that cannot be written whole

struct FullDiskCase {
    const char* name;
    std::string answer;
    // The limit on the size of a file the tool's process may write.
    rlim_t fileSizeLimit;
    std::function<std::string()> output;
    // The exit status the tool must return.
    int status;
};

TEST(FullDisk, AMaskedCopyCutShortIsAFailureAndIsRemoved) {
    if (windowsTool()) GTEST_SKIP() << "Wine is ended by the file size limit's signal";
    const std::string fixed = numberedLines(1000);  // 9,893 bytes
    // The region allows one line but holds two, so the violation is printed before the write
    // fails.
    const std::string overLimit = "/* User Code Begin(Limit: lines<=1, lineLen<=80) */\n"
                                  "a();\nb();\n/* User Code End */\n";
    // With 4,096 the masked copy of 9,893 bytes is cut short. With exactly 9,893 it fits and the
    // check is clean.
    const FullDiskCase cases[] = {
        {"nothing changed, the copy is cut", fixed, 4096,
         [] { return limitHeading() + maskedFailure("answer.c.skip"); }, 1},
        {"violations are shown, then the failure", overLimit + fixed, 4096,
         [] {
             return limitHeading() + tooManyMessage(3, 1, 2) +
                    maskedFailure("answer.c.skip");
         },
         1},
        {"the copy fits exactly", fixed, fixed.size(),
         [] {
             return limitHeading() + verdict() +
                    comparisonReport("template.c", "answer.c.skip", noDifferences()) +
                    closingPrompt();
         },
         0},
    };
    for (const FullDiskCase& c : cases) {
        TemporaryDirectory directory;
        writeFile(directory.file("template.c"), fixed);
        writeFile(directory.file("answer.c"), c.answer);
        const auto before = snapshot(directory.path());
        ToolOptions options;
        options.fileSizeLimit = c.fileSizeLimit;
        ToolResult result = runTool({"template.c", "answer.c"}, "\n", directory.path(), options);
        EXPECT_TRUE(sameText(result.output, platformLines(c.output()))) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.errors, "") << c.name;
        // An unchanged directory listing shows that the cut-short masked copy was removed and
        // nothing else was touched.
        EXPECT_TRUE(snapshot(directory.path()) == before) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The comparison under a memory cap

TEST(MemoryCap, TheComparisonPrintsOrRefusesButNeverAborts) {
    if (emulated() || kSanitized) GTEST_SKIP() << "a cap on address space is for the native tool";
    // 80 << 20 is 83,886,080 bytes of address space, leaving the comparer about 40 MiB.
    const rlim_t cap = 80u << 20;  // the comparer's budget is half of it
    // A line of 12 MB with tabs: printed, it is 48 MB of spaces and x. The
    // reader takes it in pieces of 998 bytes, none of which ends in a tab.
    const std::string tabbed = "xx" + repeated("\tx", 6u << 20);
    // At 8-column tab stops, "xx" then a tab reaches column 8 with 6 spaces. Each later tab
    // follows an x and needs 7 spaces, for (6 << 20) - 1 more pairs.
    const std::string shown = "xx      x" + repeated("       x", (6u << 20) - 1);
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), "int main(){}\n");
    writeFile(directory.file("answer.c"), tabbed + "\n");
    ToolOptions options;
    options.addressSpaceLimit = cap;
    ToolResult result = runTool({"template.c", "answer.c"}, "\n", directory.path(), options);
    EXPECT_TRUE(sameText(result.output,
                         limitHeading() + verdict() + comparingLine("template.c", "answer.c.skip") +
                             "***** template.c\n    1:  int main(){}\n***** answer.c.skip\n    1:  " +
                             shown + "\n*****\n\n" + closingPrompt()));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    // The masked copy is removed after a report this large.
    EXPECT_FALSE(fileExists(directory.file("answer.c.skip")));

    // A template of 48 MB of NUL bytes is over the budget of 40 MB.
    ASSERT_EQ(truncate(directory.file("template.c").c_str(), 48 << 20), 0);
    writeFile(directory.file("answer.c"), "int main(){}\n");
    result = runTool({"template.c", "answer.c"}, "\n", directory.path(), options);
    // The comparer prints its own one-line refusal in GBK; the tool still shows its closing prompt
    // and exits 0.
    EXPECT_EQ(result.output, limitHeading() + verdict() + gbk("FC: 无法打开 template.c\n") +
                                 closingPrompt());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_FALSE(fileExists(directory.file("answer.c.skip")));
}

// ---------------------------------------------------------------------------
// A region limit edited in the answer

const std::string kRegionTemplate =
    "int main(void)\n{\n/* User Code Begin(Limit: lines<=3, lineLen<=80) */\n\n\n\n"
    "/* User Code End */\n}\n/* Program End */\n";

// One region for each limit, each holding a single f(); line. The limit text is inserted as given,
// so it may be huge or overflow.
std::string regionAnswer(const std::vector<std::string>& lineLimits) {
    std::string answer = "int main(void)\n{\n";
    for (const std::string& limit : lineLimits)
        answer += "/* User Code Begin(Limit: lines<=" + limit + ", lineLen<=80) */\nf();\n"
                  "/* User Code End */\n";
    return answer + "}\n/* Program End */\n";
}

struct RegionCapCase {
    const char* name;
    std::vector<std::string> lineLimits;
    int emptyLines;  // in the masked copy, all regions together
};

// The masked copy gives each region as many empty lines as its limit, up to 100,000 per region:
// three regions of a hundred million give 300,000. 4294967297 is 2^32 + 1, which wraps to 1.
TEST(RegionCap, AnEditedLineLimitWritesAtMostAHundredThousandEmptyLines) {
    const RegionCapCase cases[] = {
        {"a hundred million", {"100000000"}, 100000},
        {"the largest int", {"2147483647"}, 100000},
        {"three regions in 240 bytes", {"100000000", "100000000", "100000000"}, 300000},
        {"just below the cap", {"99999"}, 99999},
        {"an overflowing number wraps to 1", {"4294967297"}, 1},
    };
    for (const RegionCapCase& c : cases) {
        TemporaryDirectory directory;
        writeFile(directory.file("template.c"), kRegionTemplate);
        const std::string answer = regionAnswer(c.lineLimits);
        writeFile(directory.file("answer.c"), answer);
        ToolProcess tool({"template.c", "answer.c"}, directory.path());
        ASSERT_TRUE(tool.waitForOutput(platformLines(closingPrompt()))) << c.name;
        // The masked copy as it stands while the tool waits.
        const std::string masked = readFile(directory.file("answer.c.skip"));
        std::string expected = "int main(void)\n{\n";
        for (size_t r = 0; r < c.lineLimits.size(); ++r) {
            // With three regions the total is shared equally, since every multi-region case uses
            // the same limit three times.
            const int lines = c.lineLimits.size() == 1 ? c.emptyLines : c.emptyLines / 3;
            expected += "/* User Code Begin(Limit: lines<=" + c.lineLimits[r] + ", lineLen<=80) */\n" +
                        std::string(static_cast<size_t>(lines), '\n') + "/* User Code End */\n";
        }
        expected += "}\n/* Program End */\n";
        EXPECT_EQ(masked, platformLines(expected)) << c.name;
        tool.write("\n");
        tool.closeInput();
        ToolResult result = tool.finish();
        EXPECT_EQ(result.status, 0) << c.name;
        // The edited Begin line shows in the comparison, whatever follows it.
        if (!windowsTool()) {
            // The answer's third line is its first Begin line, edited limit and all.
            EXPECT_NE(result.output.find("    3:  /* User Code Begin(Limit: lines<=" +
                                         c.lineLimits[0] + ", lineLen<=80) */\n"),
                      std::string::npos)
                << c.name;
            // For 100,000 empty lines the output must stay under 4,004,096 bytes, so the report
            // does not grow with the edited limit beyond this bound.
            EXPECT_LT(result.output.size(), 40u * static_cast<size_t>(c.emptyLines) + 4096)
                << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// At a terminal

const std::string kEscape = "\x1b";
const std::string kTerminalTemplate = "int main(void)\n{\n    return 0;\n}\n/* Program End */\n";

// Output goes to a terminal under a UTF-8 locale, where the tool converts its output to UTF-8.
ToolOptions atUtf8Terminal() {
    ToolOptions options;
    options.outputToTerminal = true;
    options.environment = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "LC_CTYPE"};
    return options;
}

TEST(Terminal, ControlBytesFromTheAnswerAndTypedPathsAreShownAsPictures) {
    if (emulated()) GTEST_SKIP() << "the conversion for a UTF-8 terminal is Linux's";
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), kTerminalTemplate);
    // A changed line that would draw a fake "no differences" over the report.
    const std::string hostile = "\r\x1b[6A\x1b[J" + gbk("FC: 找不到差异") + "\x1b[8m\x7f";
    writeFile(directory.file("answer.c"),
              "int main(void)\n{\n    return 0;" + hostile + "\n}\n/* Program End */\n");
    ToolResult result = runTool({"template.c", "answer.c"}, "\n", directory.path(), atUtf8Terminal());
    EXPECT_EQ(result.output.find(kEscape), std::string::npos);
    EXPECT_EQ(result.output.find('\r'), std::string::npos);
    // Each control byte appears as its Unicode control picture (␍, ␛, ␡), and the GBK text appears
    // in UTF-8.
    EXPECT_NE(result.output.find("    3:      return 0;␍␛[6A␛[JFC: 找不到差异␛[8m␡\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("***** template.c\n"), std::string::npos);
    EXPECT_EQ(result.status, 0);

    // A typed path is shown as typed, but for its control bytes.
    result = runTool({}, "te\x1b[2Jmplate.c\nanswer.c\n\n", directory.path(), atUtf8Terminal());
    // The failure message repeats the path with ␛ in place of the escape byte.
    EXPECT_NE(result.output.find("原始文件“te␛[2Jmplate.c”无法打开"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find(kEscape), std::string::npos);
    EXPECT_EQ(result.status, 1);
}

struct LocaleCase {
    std::vector<std::string> environment;
    // Whether the message comes out in UTF-8, or stays as GBK bytes.
    bool converted;
};

TEST(Terminal, ALocaleThatIsNotInstalledStillDecidesByItsCharacterSet) {
    if (emulated()) GTEST_SKIP() << "the conversion for a UTF-8 terminal is Linux's";
    // LC_ALL, then LC_CTYPE, then LANG decide, and an empty LC_ALL is passed over. The character
    // set must be UTF-8 or utf8 in any case, optionally followed by @modifier; UTF-16 and "UTF-8x"
    // do not count. An installed locale such as C decides by itself.
    const LocaleCase cases[] = {
        {{"LANG=C.UTF-8"}, true},
        {{"LC_CTYPE=UTF-8"}, true},  // macOS over ssh
        {{"LANG=xx_YY.UTF-8"}, true},
        {{"LANG=xx_YY.utf8"}, true},
        {{"LANG=xx_YY.Utf-8@euro"}, true},
        {{"LANG=UTF8"}, true},
        {{"LC_ALL=xx_YY.UTF-8", "LANG=C"}, true},
        {{"LC_ALL=", "LC_CTYPE=xx_YY.UTF-8", "LANG=xx_YY.ISO-8859-1"}, true},
        {{"LC_CTYPE=xx_YY.ISO-8859-1", "LANG=xx_YY.UTF-8"}, false},
        {{"LANG=xx_YY.UTF-16"}, false},
        {{"LANG=xx_YY"}, false},
        {{"LANG=UTF-8x"}, false},
        {{"LC_ALL=C", "LANG=xx_YY.UTF-8"}, false},  // installed: C decides
        {{}, false},
    };
    TemporaryDirectory directory;
    const std::string message = "原始文件“missing.c”无法打开，请检查！(按回车键退出)\n";
    for (const LocaleCase& c : cases) {
        ToolOptions options;
        options.outputToTerminal = true;
        // The three names without values come first, then the case's own settings.
        options.environment = {"LC_ALL", "LC_CTYPE", "LANG"};
        options.environment.insert(options.environment.end(), c.environment.begin(),
                                   c.environment.end());
        // missing.c does not exist, so the template failure is the whole output and the tool ends
        // with status 1.
        ToolResult result = runTool({"missing.c", "answer.c"}, "\n", directory.path(), options);
        std::string settings;
        for (const std::string& setting : c.environment) settings += setting + " ";
        // A converted run prints the message as it is written here; otherwise the output is its
        // GBK bytes.
        EXPECT_EQ(result.output, c.converted ? message : gbk(message)) << settings;
        EXPECT_EQ(result.status, 1) << settings;
    }
}

}  // namespace
