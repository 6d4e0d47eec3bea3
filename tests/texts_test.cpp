// The tool's texts, checked byte for byte against their wording converted
// to GBK by iconv.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "texts/texts.h"

namespace {

const std::string kRule(52, '-');

struct TextCase {
    const char* name;
    const char* actual;
    std::string utf8;
};

TEST(Texts, AreTheGbkBytesOfTheirWording) {
    const TextCase cases[] = {
        {"template prompt", kTemplatePathPrompt,
         "请输入考试系统提供的原始文件的完整路径及名称(建议重新下载最新的)：\n    "},
        {"answer prompt", kAnswerPathPrompt, "请输入考生已更改过的文件的完整路径及名称：\n    "},
        {"template failure", kTemplateOpenFailed,
         "原始文件“%s”无法打开，请检查！(按回车键退出)\n"},
        {"answer failure", kAnswerOpenFailed,
         "考生已改文件“%s”无法打开，请检查！(按回车键退出)\n"},
        {"masked failure", kMaskedCreateFailed,
         "临时文件“ %s”无法创建，请检查！(按回车键退出)\n"},
        {"limit heading", kLimitCheckHeading,
         "\n考生添加代码部分之行数超限和行长超限检查结果：\n" + kRule + "\n"},
        {"closing prompt", kClosingPrompt,
         "\n\n按回车键退出或按R并回车后(请先修改相应文件)重新比较...\n"},
        {"repeat", kRepeatSeparator, "\n\n\n\n"},
        {"suffix", kMaskedPathSuffix, ".skip"},
        {"after end", kAfterEndError,
         "第 %d 行出错，程序到此应已结束，但在此却添加了代码，请检查！\n"},
        {"too many lines", kTooManyLinesError,
         "第 %d 行出错，行数超限(此部分最多添加%d行，但目前已达%d行)，请检查！\n"},
        {"too long", kLineTooLongError,
         "第 %d 行出错，行长超限(最长%d个字符，但当前行却为%d个字符)，请检查！\n"},
        {"end marker", kEndMarker, "/* Program End"},
        {"slot marker", kSlotMarker, "/* userCode"},
        {"region begin", kRegionBeginMarker, "/* User Code Begin"},
        {"region end", kRegionEndMarker, "/* User Code End"},
        {"slot pattern", kSlotClausePattern, "/* userCode(<%d字符"},
        {"region pattern", kRegionClausePattern,
         "/* User Code Begin(Limit: lines<=%d, lineLen<=%d"},
        {"placeholder", kPlaceholder, std::string(30, '_')},
        {"verdict", kNoLimitExceeded,
         "    均未超限。\n\n禁止考生修改内容检查结果：\n" + kRule + "\n"},
        {"command", kCompareCommandStart, "FC /N /W "},
        {"comparing", kCompareComparing, "正在比较文件 %s 和 %s\n"},
        {"no differences", kCompareNoDifferences, "FC: 找不到差异\n\n"},
        {"cannot open", kCompareCannotOpen, "FC: 无法打开 %s\n"},
        {"block mark", kCompareBlockMark, "***** "},
        {"block end", kCompareBlockEnd, "*****\n\n"},
        {"line number", kCompareLineNumber, "%5d:  "},
    };
    for (const TextCase& c : cases) EXPECT_EQ(gbk(c.utf8), c.actual) << c.name;
}

TEST(Texts, SlotPatternEndsWithTheGbkWordForCharacters) {
    const std::string pattern = kSlotClausePattern;
    EXPECT_EQ(pattern.substr(pattern.size() - 4), "\xD7\xD6\xB7\xFB");
}

TEST(Texts, LimitPatternsBeginWithTheirMarkers) {
    // The pass reads a clause from just past the marker it has matched.
    EXPECT_EQ(std::string(kSlotClausePattern).rfind(kSlotMarker, 0), 0u);
    EXPECT_EQ(std::string(kRegionClausePattern).rfind(kRegionBeginMarker, 0), 0u);
}

}  // namespace
