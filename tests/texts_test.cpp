// The tool's texts, checked byte for byte against their wording converted
// to GBK by iconv.
#include <gtest/gtest.h>

#include <string>

#include "model/dialogue_wording.h"
#include "test_support.h"
#include "texts/audit_texts.h"
#include "texts/texts.h"

namespace {

// actual is the tool's byte string; utf8 is the same wording written in this UTF-8 file, which gbk
// converts for the comparison.
struct TextCase {
    const char* name;
    const char* actual;
    std::string utf8;
};

// Some of the wording comes from shared helpers and constants such as limitHeadingWording and
// kComparingWording, so the tool's bytes and the dialogue model are checked against a single
// source.
TEST(Texts, AreTheGbkBytesOfTheirWording) {
    const TextCase cases[] = {
        {"template prompt", kTemplatePathPrompt, kTemplatePromptWording},
        {"answer prompt", kAnswerPathPrompt, kAnswerPromptWording},
        {"template failure", kTemplateOpenFailed, kTemplateFailureWording},
        {"answer failure", kAnswerOpenFailed, kAnswerFailureWording},
        {"masked failure", kMaskedCreateFailed, kMaskedFailureWording},
        {"limit heading", kLimitCheckHeading, limitHeadingWording()},
        {"closing prompt", kClosingPrompt, kClosingPromptWording},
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
        {"verdict", kNoLimitExceeded, verdictWording()},
        {"command", kCompareCommandStart, "FC /N /W "},
        {"comparing", kCompareComparing, kComparingWording},
        {"no differences", kCompareNoDifferences, kNoDifferencesWording},
        {"cannot open", kCompareCannotOpen, kCannotOpenWording},
        {"full-width open bracket", kFullWidthOpenBracketGbk, "（"},
        {"full-width close bracket", kFullWidthCloseBracketGbk, "）"},
        {"full-width colon", kFullWidthColonGbk, "："},
        {"full-width less-than", kFullWidthLessThanGbk, "＜"},
        {"block mark", kCompareBlockMark, "***** "},
        {"block end", kCompareBlockEnd, "*****\n\n"},
        {"line number", kCompareLineNumber, "%5d:  "},
    };
    // Comparing a std::string with a const char* checks the content only up to the first NUL in
    // actual.
    for (const TextCase& c : cases) EXPECT_EQ(gbk(c.utf8), c.actual) << c.name;
}

// The check takes the last four bytes as the final two characters, which holds only because each
// of these GBK characters is two bytes long.
TEST(Texts, SlotPatternEndsWithTheGbkWordForCharacters) {
    const std::string pattern = kSlotClausePattern;
    // These four bytes must be exactly the end of the pattern; a trailing byte after the word
    // would make the check fail.
    EXPECT_EQ(pattern.substr(pattern.size() - 4), "\xD7\xD6\xB7\xFB");
}

TEST(Texts, LookAlikesInUtf8AreTheirUtf8Bytes) {
    // This file is UTF-8: its literals are the bytes expected.
    EXPECT_STREQ(kFullWidthOpenBracketUtf8, "（");
    EXPECT_STREQ(kFullWidthCloseBracketUtf8, "）");
    EXPECT_STREQ(kFullWidthColonUtf8, "：");
    EXPECT_STREQ(kFullWidthLessThanUtf8, "＜");
    // The UTF-8 forms sit beside the GBK ones, so text in either encoding can be matched.
    EXPECT_STREQ(kCharactersWordUtf8, "字符");
}

TEST(Texts, LimitPatternsBeginWithTheirMarkers) {
    // The pass reads a clause from just past the marker it has matched.
    EXPECT_EQ(std::string(kSlotClausePattern).rfind(kSlotMarker, 0), 0u);
    // If this prefix ever changed, parsing from just past the matched marker would read the wrong
    // clause.
    EXPECT_EQ(std::string(kRegionClausePattern).rfind(kRegionBeginMarker, 0), 0u);
}

}  // namespace
