/*
 * Tests the line reader. It reads a file in blocks and hands back each line twice: the whole line
 * with its trailing blanks trimmed, and the text after its leading blanks. In the cases shown, CR
 * LF becomes LF while a lone CR stays, a Ctrl-Z stops all further data, and a NUL drops the rest
 * of its line only. Lines longer than 998 bytes come in pieces, and endOfFile is set only by the
 * read that meets the end of the data. Opening refuses directories and missing files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/line_reader.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace {

// Pairs a line's trimmed buffer with its text so one comparison checks both.
struct ReadLine {
    std::string buffer;
    std::string text;
    bool operator==(const ReadLine& other) const {
        return buffer == other.buffer && text == other.text;
    }
};

// Lets gtest print both fields when a case fails.
std::ostream& operator<<(std::ostream& out, const ReadLine& line) {
    return out << "{buffer \"" << line.buffer << "\", text \"" << line.text << "\"}";
}

// Reads the whole file as the pass does and returns every line read.
std::vector<ReadLine> readAllLines(const std::string& bytes) {
    // Each call writes the bytes to a fresh temporary file, because openTextInput takes a path.
    TemporaryDirectory directory;
    std::string path = directory.file("answer.c");
    writeFile(path, bytes);
    // Static, so the same input and line objects are reused and reopened on every call.
    static TextInput input;
    EXPECT_TRUE(openTextInput(&input, path.c_str()));
    static Line line;
    std::vector<ReadLine> lines;
    // A file without a final newline sets endOfFile on the read that returns its last line, so
    // that line is still pushed and the loop then stops.
    while (!input.endOfFile && readLine(&input, &line) != nullptr)
        lines.push_back({line.buffer, line.text});
    closeTextInput(&input);
    return lines;
}

struct ReaderCase {
    const char* name;
    std::string bytes;
    std::vector<ReadLine> lines;
};

TEST(ReadLine, SplitsTrimsAndFindsTheText) {
    // 1500 x's followed by two blanks give a piece of 998 bytes and then 502 x's plus the newline,
    // with the blanks trimmed away.
    const std::string longLine(1500, 'x');
    const ReaderCase cases[] = {
        {"empty file", "", {}},
        {"tab indentation, trailing blanks", "\tint a;   \n", {{"\tint a;\n", "int a;\n"}}},
        {"only blanks", "    \t \n", {{"\n", "\n"}}},
        {"empty line", "\n", {{"\n", "\n"}}},
        {"last line without newline", "a\n  }  ", {{"a\n", "a\n"}, {"  }", "}"}}},
        {"last line of blanks only", "a\n   ", {{"a\n", "a\n"}, {"", ""}}},
        {"crlf is one newline", "a \r\nb\r\n", {{"a\n", "a\n"}, {"b\n", "b\n"}}},
        {"lone cr is no blank", "a\r \rb\n", {{"a\r \rb\n", "a\r \rb\n"}}},
        {"cr before blanks stays", "x\r  \n", {{"x\r\n", "x\r\n"}}},
        {"cr cr lf", "a\r\r\n", {{"a\r\n", "a\r\n"}}},
        {"ctrl-z ends the data", "a\nb\x1a" "c\nd\n", {{"a\n", "a\n"}, {"b", "b"}}},
        {"ctrl-z first", "\x1a" "abc\n", {}},
        {"cr then ctrl-z", "a\r\x1a\n", {{"a\r", "a\r"}}},
        {"nul ends the content", std::string("ab\0cd\nef\n", 9), {{"ab", "ab"}, {"ef\n", "ef\n"}}},
        {"nul first", std::string("\0x\n", 3), {{"", ""}}},
        {"form feed is no blank", "\fa \n", {{"\fa\n", "\fa\n"}}},
        {"long line in pieces", longLine + "  \n",
         {{std::string(998, 'x'), std::string(998, 'x')},
          {std::string(502, 'x') + "\n", std::string(502, 'x') + "\n"}}},
        {"998 bytes with newline fit one read", std::string(997, 'y') + "\n",
         {{std::string(997, 'y') + "\n", std::string(997, 'y') + "\n"}}},
        {"999 bytes with newline need two", std::string(998, 'y') + "\n",
         {{std::string(998, 'y'), std::string(998, 'y')}, {"\n", "\n"}}},
        {"piece ending in blanks is trimmed", std::string(990, 'z') + std::string(20, ' ') + "\n",
         {{std::string(990, 'z'), std::string(990, 'z')}, {"\n", "\n"}}},
        {"piece of blanks only", std::string(1000, ' ') + "w\n", {{"", ""}, {"  w\n", "w\n"}}},
    };
    // Each case's name is printed on failure.
    for (const ReaderCase& c : cases) EXPECT_EQ(readAllLines(c.bytes), c.lines) << c.name;
}

TEST(ReadLine, JoinsCrLfSplitAcrossReadBlocks) {
    // A CR LF pair across the first block boundary, and a lone CR as the
    // last byte of the second block (which starts with the held-back CR).
    const size_t block = kTextBlockSize;
    // The first block ends in a CR whose LF opens the second. With the CR held back, the second
    // block is again exactly one block long and ends in a lone CR, which the following d shows is
    // kept.
    std::string bytes = "\n" + std::string(block - 2, 'a') + "\r";
    bytes += "\nb\r" + std::string(block - 5, 'c') + "\r";
    ASSERT_EQ(bytes.size(), 2 * block - 1);
    bytes += "d\n";
    std::vector<ReadLine> lines = readAllLines(bytes);
    std::string joined;
    for (const ReadLine& line : lines) joined += line.buffer;
    EXPECT_EQ(joined, "\n" + std::string(block - 2, 'a') + "\nb\r" + std::string(block - 5, 'c') +
                          "\rd\n");
    // No piece may exceed 998 bytes, even across block boundaries.
    for (const ReadLine& line : lines) EXPECT_LE(line.buffer.size(), 998u);
}

TEST(ReadLine, EndOfFileIsSeenOnlyByTheReadThatFindsNoMoreData) {
    TemporaryDirectory directory;
    std::string path = directory.file("a.c");
    static TextInput input;
    static Line line;

    writeFile(path, "x\n");
    // With a final newline, the first read returns the line without seeing the end, and only the
    // second read, which returns null, sets endOfFile.
    ASSERT_TRUE(openTextInput(&input, path.c_str()));
    ASSERT_NE(readLine(&input, &line), nullptr);
    EXPECT_FALSE(input.endOfFile);
    EXPECT_EQ(readLine(&input, &line), nullptr);
    EXPECT_TRUE(input.endOfFile);
    closeTextInput(&input);

    writeFile(path, "x");
    ASSERT_TRUE(openTextInput(&input, path.c_str()));
    ASSERT_NE(readLine(&input, &line), nullptr);
    EXPECT_TRUE(input.endOfFile);
    closeTextInput(&input);
}

TEST(TrimTrailingBlanks, KeepsTheNewlineBehindTheLastCharacter) {
    struct {
        const char* in;
        const char* out;
    } const cases[] = {
        {"", ""},          {"\n", "\n"},       {" \t \n", "\n"},   {"   ", ""},
        {"a \t", "a"},     {"a \t\n", "a\n"},  {"a\n \n", "a\n\n"}, {"\ta b  ", "\ta b"},
        {"x\n\n", "x\n\n"}, {"y \n\n", "y \n\n"},
    };
    // Only blanks directly before the end or before a final newline go. "y \n\n" stays unchanged
    // because a newline, not a blank, sits before the last one.
    for (const auto& c : cases) {
        char buffer[32];
        strcpy(buffer, c.in);
        trimTrailingBlanks(buffer);
        EXPECT_STREQ(buffer, c.out) << '"' << c.in << '"';
    }
}

TEST(OpenTextInput, RefusesDirectoriesAndMissingFiles) {
    TemporaryDirectory directory;
    static TextInput input;
    EXPECT_FALSE(openTextInput(&input, directory.path().c_str()));
    EXPECT_FALSE(openTextInput(&input, directory.file("missing").c_str()));
    // canOpenForReading refuses the directory and an empty path as well.
    EXPECT_FALSE(canOpenForReading(directory.path().c_str()));
    EXPECT_FALSE(canOpenForReading(""));
}

}  // namespace
