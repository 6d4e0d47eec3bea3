/*
 * Tests scanClause, which matches text against a pattern of literal characters, blanks and %d
 * conversions and stores the integers it reads. It also tests scanClauseTellingStop, which does
 * the same and reports where matching ended. A blank in the pattern matches any run of whitespace
 * in the text, even an empty one, while any other pattern character must appear exactly, so a
 * blank in the text where the pattern has none ends the scan. The return value counts the integers
 * stored and is capped by the capacity passed in.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "check/clause_scanner.h"
#include "test_support.h"

namespace {

// Pattern with one %d; the cases expect a count of 1 once the integer is read, whether or not the
// bytes after it also match.
const char kSlot[] = "/* userCode(<%d\xd7\xd6\xb7\xfb";
// Pattern with two %d conversions; text that ends or differs after the first still yields a count
// of 1, as in the case with lines only.
const char kRegion[] = "/* User Code Begin(Limit: lines<=%d, lineLen<=%d";

// One table row: the text, the pattern, the expected count, and the integers expected in the first
// and second slots, checked only as far as the count reaches.
struct ScanCase {
    const char* name;
    std::string text;
    const char* pattern;
    int count;
    int32_t first;
    int32_t second;
};

// %d skips leading whitespace, newlines included, takes one optional sign only when a digit
// follows it, and stops at the first non-digit. Values too large wrap modulo 2^32: 2147483648
// reads as INT32_MIN, 4294967301 as 5, and -2147483649 as 2147483647.
TEST(ScanClause, ReadsIntegersByThePatternRules) {
    const ScanCase cases[] = {
        {"slot with unit", gbk("/* userCode(<40字符)*/"), kSlot, 1, 40, 0},
        {"slot without unit", "/* userCode(<40)", kSlot, 1, 40, 0},
        {"slot without clause", "/* userCode: fill in */", kSlot, 0, 0, 0},
        {"slot with <=", gbk("/* userCode(<=8字符)"), kSlot, 0, 0, 0},
        {"slot, blank before number", "/* userCode(< \t 12", kSlot, 1, 12, 0},
        {"slot, newline skipped before number", "/* userCode(<\n7", kSlot, 1, 7, 0},
        {"slot, no blank between comment and word", "/*userCode(<5", kSlot, 1, 5, 0},
        {"slot, extra blanks between comment and word", "/*  \t userCode(<5", kSlot, 1, 5, 0},
        {"plus sign", "/* userCode(<+9", kSlot, 1, 9, 0},
        {"minus sign", "/* userCode(<-9", kSlot, 1, -9, 0},
        {"sign not before a digit", "/* userCode(<- 9", kSlot, 0, 0, 0},
        {"two signs", "/* userCode(<+-9", kSlot, 0, 0, 0},
        {"digits end at a letter", "/* userCode(<12ab", kSlot, 1, 12, 0},
        {"largest int", "/* userCode(<2147483647", kSlot, 1, 2147483647, 0},
        {"one past wraps", "/* userCode(<2147483648", kSlot, 1, INT32_MIN, 0},
        {"2^32 wraps to zero", "/* userCode(<4294967296", kSlot, 1, 0, 0},
        {"2^32 + 5 wraps to five", "/* userCode(<4294967301", kSlot, 1, 5, 0},
        {"negative past range wraps", "/* userCode(<-2147483649", kSlot, 1, 2147483647, 0},
        {"very long number", "/* userCode(<99999999999999999999", kSlot, 1,
         static_cast<int32_t>(1661992959), 0},
        {"text ends early", "/* userCode(", kSlot, 0, 0, 0},
        {"region", "/* User Code Begin(Limit: lines<=5, lineLen<=80) */", kRegion, 2, 5, 80},
        {"region with one integer", "/* User Code Begin(Limit: lines<=5) */", kRegion, 1, 5, 0},
        {"region, blanks may be absent", "/* User Code Begin(Limit:lines<=5,lineLen<= 80)",
         kRegion, 2, 5, 80},
        {"region, blank before <= in text", "/* User Code Begin(Limit: lines <= 5, lineLen<=80)",
         kRegion, 0, 0, 0},
        {"region without clause", "/* User Code Begin */", kRegion, 0, 0, 0},
        {"region, tabs and newlines match a blank",
         "/* User Code Begin(Limit:\t\n lines<=3,\r\v\f lineLen<=4", kRegion, 2, 3, 4},
        {"region, zero and negative", "/* User Code Begin(Limit: lines<=0, lineLen<=-1",
         kRegion, 2, 0, -1},
        {"region, case matters", "/* user code begin(Limit: lines<=5, lineLen<=80", kRegion,
         0, 0, 0},
    };
    // values is reset for each case so that a value left by the previous case cannot pass for one
    // the scan should have stored.
    for (const ScanCase& c : cases) {
        int32_t values[2] = {0, 0};
        int count = scanClause(c.text.c_str(), c.pattern, values, 2);
        EXPECT_EQ(count, c.count) << c.name;
        // Slots beyond the count are left unchecked, since the test expects nothing of them.
        if (count >= 1) {
            EXPECT_EQ(values[0], c.first) << c.name;
        }
        if (count >= 2) {
            EXPECT_EQ(values[1], c.second) << c.name;
        }
    }
}

// With capacity 1 the second integer in the text is not stored: the count stays 1 and values[1]
// keeps its sentinel 77.
TEST(ScanClause, StoresNoMoreThanItsCapacity) {
    int32_t values[2] = {0, 77};
    EXPECT_EQ(scanClause("/* User Code Begin(Limit: lines<=5, lineLen<=80", kRegion, values, 1), 1);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 77);
}

// Where a scan stops: what the text lacks, as the pattern has it there.
TEST(ScanClause, TellsWhereItStopped) {
    const struct {
        const char* name;
        std::string text;
        const char* pattern;
        int count;
        std::string patternLeft;
        std::string textLeft;
    } cases[] = {
        {"slot with <=", gbk("/* userCode(<=8字符) */"), kSlot, 0, gbk("%d字符"), gbk("=8字符) */")},
        {"full-width less-than", gbk("/* userCode(＜8字符) */"), kSlot, 0, gbk("<%d字符"),
         gbk("＜8字符) */")},
        {"blank before <=", "/* User Code Begin(Limit: lines <= 5, lineLen<=80) */", kRegion, 0,
         "<=%d, lineLen<=%d", " <= 5, lineLen<=80) */"},
        {"one integer", "/* User Code Begin(Limit: lines<=5) */", kRegion, 1, ", lineLen<=%d", ") */"},
        {"complete", gbk("/* userCode(<40字符) */"), kSlot, 1, "", ") */"},
        {"text ends early", "/* userCode(", kSlot, 0, "<%d" + gbk("字符"), ""},
    };
    for (const auto& c : cases) {
        int32_t values[2] = {0, 0};
        // Both pointers start null; the test relies on the call setting them, since building a
        // std::string from a null pointer is undefined.
        ClauseStop stop = {nullptr, nullptr};
        EXPECT_EQ(scanClauseTellingStop(c.text.c_str(), c.pattern, values, 2, &stop), c.count) << c.name;
        EXPECT_EQ(std::string(stop.pattern), c.patternLeft) << c.name;
        EXPECT_EQ(std::string(stop.text), c.textLeft) << c.name;
    }
}

}  // namespace
