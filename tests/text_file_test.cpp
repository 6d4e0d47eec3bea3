// Text mode as this code applies it, and an output that fails partway.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/text_file.h"
#include "test_support.h"

namespace {

// Each case works on its own copy, because applyTextMode rewrites the buffer in place and reports
// how much of it to keep. For example, "a\r" with more to follow keeps only "a" and sets
// heldCarriageReturn, since the next block may begin with the LF that completes the pair. In
// "a\r\r\n" only the second CR joins the LF, so the result is "a\r\n".
TEST(ApplyTextMode, JoinsCrLfKeepsLoneCrAndStopsAtCtrlZ) {
    struct {
        const char* name;
        std::string bytes;
        bool moreFollows;
        std::string text;
        bool controlZ;
        bool heldCarriageReturn;
    } const cases[] = {
        {"nothing to do", "a\nb", false, "a\nb", false, false},
        {"crlf", "a\r\nb\r\n", false, "a\nb\n", false, false},
        {"lone cr", "a\rb\r", false, "a\rb\r", false, false},
        {"cr cr lf", "a\r\r\n", false, "a\r\n", false, false},
        {"cr at the end is held when more follows", "a\r", true, "a", false, true},
        {"ctrl-z ends the text", "a\r\n\x1a" "b\r\n", true, "a\n", true, false},
        {"cr before ctrl-z stays", "a\r\x1a\n", true, "a\r", true, false},
        {"nul is kept", std::string("a\0\r\n", 4), false, std::string("a\0\n", 3), false, false},
    };
    for (const auto& c : cases) {
        std::string bytes = c.bytes;
        // Passing &bytes[0] gives the function a writable buffer; the result is read back as the
        // prefix of length result.length.
        TextModeResult result = applyTextMode(&bytes[0], bytes.size(), c.moreFollows);
        EXPECT_EQ(bytes.substr(0, result.length), c.text) << c.name;
        EXPECT_EQ(result.endedByControlZ, c.controlZ) << c.name;
        EXPECT_EQ(result.heldCarriageReturn, c.heldCarriageReturn) << c.name;
    }
}

// A sink that keeps what it is given until it has taken `room` bytes.
struct LimitedSink {
    std::string kept;
    // Total capacity over all writes, not a limit on each call; kept.size() never exceeds it.
    size_t room;
};

bool writeLimited(void* context, const char* bytes, size_t length) {
    LimitedSink* sink = static_cast<LimitedSink*>(context);
    // The sink takes the smaller of the length offered and the room left. For example, with room
    // 10 and 5 bytes already kept, a write of 8 takes 5 and reports failure.
    size_t taken = length < sink->room - sink->kept.size() ? length : sink->room - sink->kept.size();
    sink->kept.append(bytes, taken);
    // Any short write returns false, which is the failure the output has to carry through to its
    // close.
    return taken == length;
}

TEST(TextOutput, AFailedWriteAnywhereMakesTheCloseFail) {
    // One object is reused by every case; openSinkOutput resets it at the start of each one.
    static TextOutput output;
    const std::string block(kTextBlockSize, 'b');
    struct {
        const char* name;
        size_t room;
        bool closes;
    } const cases[] = {
        {"room for all", 3 * kTextBlockSize + 10, true},
        {"fails on the first full buffer", 10, false},
        {"fails on the bytes left at the close", 3 * kTextBlockSize + 9, false},
    };
    for (const auto& c : cases) {
        LimitedSink sink{"", c.room};
        openSinkOutput(&output, writeLimited, &sink);
        writeTextOutput(&output, "12345", 5);
        writeTextOutput(&output, block.data(), block.size());  // longer than the buffer
        writeRepeatedByte(&output, '\n', 2 * kTextBlockSize);
        writeTextOutput(&output, "67890", 5);
        // The offset is the same in all three cases, so it counts the bytes handed to the output,
        // not the bytes the sink accepted.
        EXPECT_EQ(textOutputOffset(&output), 3 * kTextBlockSize + 10) << c.name;
        // In the "first full buffer" case the sink fails long before the close, so the close still
        // has to report that earlier failure.
        EXPECT_EQ(closeTextOutput(&output), c.closes) << c.name;
        if (c.closes) {
            EXPECT_EQ(sink.kept, "12345" + block + std::string(2 * kTextBlockSize, '\n') + "67890");
        }
    }
}

// A stream opened with "rb" refuses writes. The test patches the file and the context after
// openSinkOutput, so writeToFile writes to that stream.
TEST(TextOutput, AFileThatRefusesWritesFailsTheClose) {
    TemporaryDirectory directory;
    const std::string path = directory.file("read-only");
    writeFile(path, "");
    static TextOutput output;
    openSinkOutput(&output, writeToFile, nullptr);
    output.file = fopen(path.c_str(), "rb");  // a stream that takes no writes
    ASSERT_NE(output.file, nullptr);
    output.sinkContext = output.file;
    writeTextOutput(&output, "masked\n", 7);
    EXPECT_FALSE(closeTextOutput(&output));
    // Even when it fails, the close clears the stream pointer.
    EXPECT_EQ(output.file, nullptr);
}

// The text holds a NUL byte, which sets dataHoldsNul, and the whole text is available as the range
// from next to end.
TEST(TextInput, ReadsATextInMemoryWithItsOffsets) {
    static TextInput input;
    const std::string text = std::string("ab\0\ncd", 6);
    openTextInputFromMemory(&input, text.data(), text.size());
    EXPECT_TRUE(input.dataHoldsNul);
    EXPECT_EQ(std::string(input.data + input.next, input.end - input.next), text);
    input.next = 4;
    // For input held in memory, the offset follows next directly.
    EXPECT_EQ(textInputOffset(&input), 4u);
    input.next = input.end;
    // Once next has reached end, a fill has no more data, returns false and marks the end of file.
    EXPECT_FALSE(fillTextInput(&input));
    EXPECT_TRUE(input.endOfFile);
}

}  // namespace
