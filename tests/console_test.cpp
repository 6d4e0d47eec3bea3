/*
 * Checks the console layer: how consolePrint formats %d, widths and %s path bytes; how
 * convertGbkToUtf8 converts piece by piece and keeps to its capacity; and how consoleWriteText and
 * consoleWritePath convert GBK text and show control bytes while terminalTextSetConversion(true)
 * is on. Each test that turns conversion on turns it off again before its expectations, because
 * the setting stays in force after the call. The raw case at the end of the control-byte test
 * relies on it being off. The last test fixes which locale names count as UTF-8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/terminal_text.h"
#include "test_support.h"

namespace {

// The path argument holds a %d and a $( that must come out literally, so %s inserts its bytes
// without formatting them again. The width case shows that %5d pads to five characters but never
// cuts a longer number such as 123456.
TEST(ConsolePrint, FormatsIntegersAndPathsBetweenTextParts) {
    struct {
        const char* name;
        std::string output;
        std::string expected;
    } const cases[] = {
        {"integers", captureOutput([] { consolePrint("a %d b %d c %d", 7, -12, 2147483647); }),
         "a 7 b -12 c 2147483647"},
        {"width", captureOutput([] { consolePrint("%5d:  |%5d|%5d", 3, 123456, -4); }),
         "    3:  |123456|   -4"},
        {"path bytes unchanged",
         captureOutput([] { consolePrint("<%s>", "D:\\a b\\\xd6\xd0.c %d $(x)"); }),
         "<D:\\a b\\\xd6\xd0.c %d $(x)>"},
        {"empty path", captureOutput([] { consolePrint("\xa1\xb0%s\xa1\xb1", ""); }),
         "\xa1\xb0\xa1\xb1"},
        {"percent sign", captureOutput([] { consolePrint("100%%"); }), "100%"},
    };
    // The case name goes into the failure message so a failing row can be told apart from the
    // others.
    for (const auto& c : cases) EXPECT_EQ(c.output, c.expected) << c.name;
}

TEST(ConvertGbkToUtf8, ConvertsPieceByPieceAndPassesInvalidBytes) {
    struct {
        const char* name;
        std::string gbkBytes;
        std::string utf8;
    } const cases[] = {
        {"message", gbk("原始文件“") + "D:\\x.c" + gbk("”无法打开，请检查！"),
         "原始文件“D:\\x.c”无法打开，请检查！"},
        {"ascii only", "FC /N /W", "FC /N /W"},
        {"lone lead byte at the end", gbk("比较") + "\xd6", "比较\xd6"},
        {"invalid pair in the middle", gbk("文") + "\xff\xfe" + gbk("件"), "文\xff\xfe件"},
    };
    for (const auto& c : cases) {
        char out[256];
        // The return value is the count of bytes stored, and out is not terminated, so the string
        // is built from that count.
        size_t stored = convertGbkToUtf8(c.gbkBytes.data(), c.gbkBytes.size(), out, sizeof out);
        EXPECT_EQ(std::string(out, stored), c.utf8) << c.name;
    }
}

TEST(ConvertGbkToUtf8, StopsAtTheCapacityEvenBeforeAnInvalidByte) {
    struct {
        const char* name;
        std::string gbkBytes;
        size_t capacity;
        std::string utf8;
    } const cases[] = {
        {"full right before an invalid byte", gbk("中") + "\xff" + "abc", 3, "中"},
        {"room for the invalid byte", gbk("中") + "\xff" + "abc", 4, "中\xff"},
        {"no room for a whole character", gbk("中文"), 5, "中"},
        {"invalid bytes only", "\xff\xfe", 1, "\xff"},
    };
    // Capacity counts UTF-8 bytes and only whole characters are stored. 中 takes 3, so a capacity
    // of 3 leaves no room for the invalid byte after it, while 4 does. 中文 needs 6, so a capacity
    // of 5 keeps only 中.
    for (const auto& c : cases) {
        char out[32];
        // Filling the buffer with # lets the check below catch any byte written at or past the
        // capacity.
        memset(out, '#', sizeof out);
        size_t stored = convertGbkToUtf8(c.gbkBytes.data(), c.gbkBytes.size(), out, c.capacity);
        EXPECT_EQ(std::string(out, stored), c.utf8) << c.name;
        EXPECT_EQ(std::string(out + c.capacity, sizeof out - c.capacity),
                  std::string(sizeof out - c.capacity, '#'))
            << c.name << ": written past the capacity";
    }
}

// A file line of the comparison report can be far longer than any buffer
// the conversion uses, and an invalid byte may come right when a buffer has
// just been filled. Every character is followed by one here; four paddings
// put that point at each position of a buffer of any size.
TEST(ConsolePrint, AtAUtf8TerminalLongLineWithInvalidBytesStaysWhole) {
    // Each unit is 3 GBK bytes in and 4 UTF-8 bytes out, so 3000 units give 9000 input bytes plus
    // padding and 12000 output bytes.
    std::string gbkUnit = gbk("中") + "\xff", utf8Unit = "中\xff";
    for (const char* padding : {"", "a", "ab", "abc"}) {
        std::string text = padding, expected = padding;
        for (int i = 0; i < 3000; ++i) {
            text += gbkUnit;
            expected += utf8Unit;
        }
        text += "\n";
        expected += "\n";
        terminalTextSetConversion(true);
        std::string output = captureOutput([&] { consoleWriteText(text.data(), text.size()); });
        // Conversion is switched off before the check, so a failure here cannot leave later tests
        // converting.
        terminalTextSetConversion(false);
        EXPECT_EQ(output, expected) << "padding of " << strlen(padding);
    }
}

TEST(ConsolePrint, AtAUtf8TerminalConvertsTextButNotTypedPaths) {
    terminalTextSetConversion(true);
    // A path typed at a UTF-8 terminal is UTF-8 already.
    std::string format = gbk("原始文件“%s”无法打开，请检查！") + "\xff";
    // Only the format goes through GBK conversion. The %s argument is copied as it is, and the
    // trailing invalid byte passes through raw.
    std::string output =
        captureOutput([&] { consolePrint(format.c_str(), "/home/考生/答案.c"); });
    terminalTextSetConversion(false);
    EXPECT_EQ(output, "原始文件“/home/考生/答案.c”无法打开，请检查！\xff");
}

TEST(ConsolePrint, AtAUtf8TerminalControlBytesShowAsPictures) {
    struct {
        const char* name;
        std::string text;  // written as the tool's text
        std::string path;  // written as a typed path
        std::string shown;
    } const cases[] = {
        {"escape sequences", "\x1b[6A\x1b[J", "", "␛[6A␛[J"},
        {"carriage return, bell, backspace, DEL", "a\rb\x07\x08\x7f", "", "a␍b␇␈␡"},
        {"nul and the last control byte", std::string("\0\x1f", 2), "", "␀␟"},
        {"tab and newline stay", "\tx\n", "", "\tx\n"},
        {"gbk around them", gbk("中") + "\x1b" + gbk("文"), "", "中␛文"},
        {"invalid gbk stays raw", "\xff\x1b", "", "\xff␛"},
        {"in a typed path", "<", "a\x1b]0;x\x07" "b", "<a␛]0;x␇b"},
        {"a typed path keeps its utf-8", "", "考生\r", "考生␍"},
        {"c1 control sequence introducer in a path", "", "a\xc2\x9b" "2Jb", "a\\u009b2Jb"},
        {"first and last c1 controls", "", "\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
        {"bidirectional override and isolate", "", "x\xe2\x80\xaey\xe2\x81\xa6", "x\\u202ey\\u2066"},
        {"characters next to them stay", "", "\xc2\xa0\xe2\x80\xa9\xe2\x80\xaf",
         "\xc2\xa0\\u2029\xe2\x80\xaf"},
        {"an overlong form is no character", "", "\xe0\x82\x9b", "\xe0\x82\x9b"},
        {"a cut-off sequence passes", "", "\xc2", "\xc2"},
    };
    // Text and path are written in one capture, so shown is the two joined together. Cases with an
    // empty text or path exercise the other writer alone.
    for (const auto& c : cases) {
        terminalTextSetConversion(true);
        std::string output = captureOutput([&] {
            consoleWriteText(c.text.data(), c.text.size());
            consoleWritePath(c.path.c_str());
        });
        terminalTextSetConversion(false);
        EXPECT_EQ(output, c.shown) << c.name;
    }
    // Without the conversion, bytes go out as they are.
    std::string raw = captureOutput([] {
        // With conversion off, even escape and carriage return bytes reach the output unchanged.
        consoleWriteText("\x1b[J\r", 4);
        consoleWritePath("\x1b");
    });
    EXPECT_EQ(raw, "\x1b[J\r\x1b");
}

// As the cases fix it, the result is true only when the whole name, or the part after the first
// dot up to an @, reads UTF-8 or utf8 in any letter case. An empty part, a further dot, trailing
// letters, UTF-16, an empty string and null all give false.
TEST(LocaleName, SaysUtf8ByItsCharacterSetPart) {
    struct {
        const char* value;
        bool utf8;
    } const cases[] = {
        {"C.UTF-8", true},      {"en_US.UTF-8", true},  {"zh_CN.utf8", true},
        {"de_DE.Utf-8@euro", true}, {"UTF-8", true},    {"utf8", true},
        {"en_US", false},       {"C", false},           {"POSIX", false},
        {"", false},            {"en_US.ISO-8859-1", false}, {"zh_CN.GBK", false},
        {"en_US.UTF-16", false}, {"UTF-8x", false},     {"x.UTF-8.y", false},
        {"@UTF-8", false},      {"en.@utf8", false},
    };
    for (const auto& c : cases) EXPECT_EQ(localeNameSaysUtf8(c.value), c.utf8) << c.value;
    EXPECT_FALSE(localeNameSaysUtf8(nullptr));
}

}  // namespace
