// The Windows side of the platform layer (Windows builds only): text-mode
// reading and writing through the C runtime, and the masked copy's guard
// against another spelling of the template or the answer.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <functional>
#include <string>

#include "driver/comparison.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace {

// A minimal template that ends with the Program End marker the tool looks for.
const std::string kTemplate = "int main(void)\n{\n}\n/* Program End */\n";

std::string upper(std::string text) {
    // Casting to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// Reads the whole file through TextInput, block by block.
std::string readThroughTextInput(const std::string& path) {
    // One input object is reused: each call opens it, reads everything and closes it again.
    static TextInput input;
    EXPECT_TRUE(openTextInput(&input, path.c_str()));
    std::string data;
    while (fillTextInput(&input)) data.append(input.data + input.next, input.end - input.next);
    EXPECT_TRUE(input.endOfFile);
    closeTextInput(&input);
    return data;
}

// Reading goes through the C runtime's text mode, so CR LF becomes LF, a lone CR stays, and Ctrl-Z
// ends the data.
TEST(WindowsTextInput, TheCRuntimeTextModeJoinsCrLfAndStopsAtCtrlZ) {
    TemporaryDirectory directory;
    const std::string path = directory.file("answer.c");
    const struct {
        const char* name;
        std::string bytes;
        std::string data;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", "a\nb\n"},
        {"lone cr", "a\rb\r\r\n", "a\rb\r\n"},
        {"ctrl-z", "a\r\nb\x1a" "c\r\n", "a\nb"},
        {"ctrl-z first", "\x1a" "abc\n", ""},
        {"crlf across the block", std::string(kTextBlockSize - 1, 'x') + "\r\ny",
         std::string(kTextBlockSize - 1, 'x') + "\ny"},
    };
    for (const auto& c : cases) {
        writeFile(path, c.bytes);
        EXPECT_EQ(readThroughTextInput(path), c.data) << c.name;
    }
}

TEST(WindowsTextInput, DirectoriesAndMissingFilesDoNotOpen) {
    TemporaryDirectory directory;
    static TextInput input;
    ASSERT_TRUE(CreateDirectoryA(directory.file("dir").c_str(), nullptr));
    for (const std::string& path :
         {directory.path(), directory.file("dir"), directory.file("dir") + "\\",
          directory.file("missing.c")}) {
        // A folder, the same folder with a trailing backslash, the directory itself and a missing
        // file must all be refused, both when opening and by the check beforehand.
        EXPECT_FALSE(openTextInput(&input, path.c_str())) << path;
        EXPECT_FALSE(canOpenForReading(path.c_str())) << path;
    }
}

// The answer stays open through each test, as it would while the tool writes the masked copy, and
// TearDown closes it.
class WindowsMaskedFile : public testing::Test {
protected:
    void SetUp() override {
        writeFile(file("template.c"), kTemplate);
        writeFile(file("answer.c"), "answer\n");
        ASSERT_TRUE(openTextInput(&answer, file("answer.c").c_str()));
    }
    void TearDown() override { closeTextInput(&answer); }
    std::string file(const std::string& name) const { return directory.path() + "\\" + name; }
    // The output is closed only when it was created, so a refused path leaves nothing to close.
    bool create(const std::string& maskedPath, const std::string& templatePath) {
        bool created = createMaskedFile(&masked, maskedPath.c_str(), templatePath.c_str(), &answer);
        if (created) closeTextOutput(&masked);
        return created;
    }

    TemporaryDirectory directory;
    TextInput answer;
    TextOutput masked;
};

// In text mode every LF written becomes CR LF, including one that already follows a CR. So
// "a\nb\r\n" plus two LFs becomes "a\r\nb\r\r\n\r\n\r\n".
TEST_F(WindowsMaskedFile, IsWrittenInTextModeWithCrLf) {
    ASSERT_TRUE(createMaskedFile(&masked, file("answer.c.skip").c_str(),
                                 file("template.c").c_str(), &answer));
    writeTextOutput(&masked, "a\nb\r\n", 5);
    writeRepeatedByte(&masked, '\n', 2);
    closeTextOutput(&masked);
    EXPECT_EQ(readFile(file("answer.c.skip")), "a\r\nb\r\r\n\r\n\r\n");
}

// Creating the copy truncates the old 100 bytes; nothing is written, so the file reads back empty.
TEST_F(WindowsMaskedFile, AnOldMaskedCopyIsEmptiedFirst) {
    writeFile(file("answer.c.skip"), std::string(100, 'o'));
    ASSERT_TRUE(create(file("answer.c.skip"), file("template.c")));
    EXPECT_EQ(readFile(file("answer.c.skip")), "");
}

// Each spelling below reaches the template or the answer through a different path: letter case,
// ".\", forward slashes, "..", a directory in the copy's place, or a hard link. Creation must
// refuse every one of them and leave both files unchanged.
TEST_F(WindowsMaskedFile, RefusesTheTemplateOrAnswerByAnySpelling) {
    const std::string dir = directory.path();
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::string maskedPath;
        std::string templatePath;
    } cases[] = {
        {"template itself", [] {}, dir + "\\template.c", dir + "\\template.c"},
        {"template in other letter case", [] {}, upper(dir + "\\template.c"),
         dir + "\\template.c"},
        {"template behind .\\", [] {}, dir + "\\.\\template.c", dir + "\\template.c"},
        {"template with forward slashes", [] {}, dir + "/template.c", dir + "\\template.c"},
        {"answer in other letter case", [] {}, dir + "\\ANSWER.C", dir + "\\template.c"},
        {"answer behind a folder and ..", [&] { CreateDirectoryA(file("sub").c_str(), nullptr); },
         dir + "\\sub\\..\\answer.c", dir + "\\template.c"},
        {"directory",
         [&] { ASSERT_TRUE(CreateDirectoryA(file("answer.c.skip").c_str(), nullptr)); },
         dir + "\\answer.c.skip", dir + "\\template.c"},
        {"hard link to the template",
         [&] {
             ASSERT_TRUE(CreateHardLinkA(file("answer.c.skip").c_str(),
                                         file("template.c").c_str(), nullptr));
         },
         dir + "\\answer.c.skip", dir + "\\template.c"},
        {"hard link to the answer",
         [&] {
             ASSERT_TRUE(CreateHardLinkA(file("answer.c.skip").c_str(), file("answer.c").c_str(),
                                         nullptr));
         },
         dir + "\\answer.c.skip", dir + "\\template.c"},
    };
    // The hard link to the answer comes last: the open answer file cannot
    // lose a link of its own.
    for (const auto& c : cases) {
        // prepare builds any directory or link before the attempt; most cases need nothing.
        c.prepare();
        EXPECT_FALSE(create(c.maskedPath, c.templatePath)) << c.name;
        EXPECT_EQ(readFile(file("template.c")), kTemplate) << c.name;
        EXPECT_EQ(readFile(file("answer.c")), "answer\n") << c.name;
        // When the path is missing, INVALID_FILE_ATTRIBUTES has every bit set, so the directory
        // branch runs and its removal simply fails.
        DWORD attributes = GetFileAttributesA(file("answer.c.skip").c_str());
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveDirectoryA(file("answer.c.skip").c_str());
        else
            DeleteFileA(file("answer.c.skip").c_str());
    }
}

// Each path is wrapped in double quotes after the "FC /N /W " prefix, so the space in "a b" does
// not split either one into two arguments.
TEST(WindowsCompareCommand, QuotesBothPathsForTheCommandInterpreter) {
    CheckPaths paths = {};
    strcpy(paths.templatePath, "D:\\a b\\t.c");
    strcpy(paths.maskedPath, "D:\\a b\\s.c.skip");
    buildCompareCommand(&paths);
    EXPECT_STREQ(paths.compareCommand, "FC /N /W \"D:\\a b\\t.c\" \"D:\\a b\\s.c.skip\"");
}

}  // namespace
