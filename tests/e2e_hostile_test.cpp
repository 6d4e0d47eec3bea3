// The built tool given what an examinee in a hurry may hand it: empty,
// binary and huge answers, odd bytes, odd paths, files that are not plain
// files, and input that ends anywhere. Each case has its one outcome, and
// no case may leave a file behind or change one.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "tool_process.h"

namespace {

// The report when the masked copy has lines but none of the template's.
const std::string kTemplateLinesAllGone =
    "***** template.c\n"
    "    1:  int main(void)\n"
    "    2:  {\n"
    "    3:      return 0;\n"
    "    4:  }\n"
    "    5:  /* Program End */\n";

// piece over and over, cut to length bytes.
std::string textOfLength(const std::string& piece, size_t length) {
    // Appends whole copies of piece until there are at least length bytes, then cuts the last:
    // "x=x+1;" to 10 << 20 bytes ends mid-piece, while "x();\n" to 500000 bytes gives exactly
    // 100000 lines. A length of 0 gives an empty string.
    std::string text;
    while (text.size() < length) text += piece;
    text.resize(length);
    return text;
}

// One afterEndMessage per line from firstLine through lastLine, both included: 6 to 100005 gives
// 100000 messages, for the lines after the five of kBareTemplate.
std::string afterEndMessages(int firstLine, int lastLine) {
    std::string messages;
    for (int line = firstLine; line <= lastLine; ++line) messages += afterEndMessage(line);
    return messages;
}

// output is a function, called only after the run, so it can use values the test builds before the
// cases.
struct HostileCase {
    const char* name;
    // Makes the files beside template.c and answer.c (both kBareTemplate).
    std::function<void(const TemporaryDirectory&)> prepare;
    // Empty arguments make the tool ask for both paths on its input; the expected output then
    // begins with both prompts, as asked() builds it.
    std::vector<std::string> arguments;
    std::string input;
    // The whole output; or, where outputEnd is set, its beginning.
    std::function<std::string()> output;
    std::string outputEnd;
    int status;
};

void writeAnswer(const TemporaryDirectory& d, const std::string& bytes) {
    writeFile(d.file("answer.c"), bytes);
}

// The file written by the loop is removed first, since mkfifo fails on an existing name.
void replaceByFifo(const TemporaryDirectory& d, const std::string& name) {
    unlink(d.file(name).c_str());
    ASSERT_EQ(mkfifo(d.file(name).c_str(), 0644), 0);
}

// Bytes of every value but Ctrl-Z, which would end the data at once.
std::string binaryBytes(size_t length) {
    // The fixed seed gives the same bytes on every run; each draw keeps its low byte and a draw of
    // 0x1a is dropped, so the result has exactly length bytes.
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < length) {
        char c = static_cast<char>(random() & 0xff);
        if (c != '\x1a') bytes += c;
    }
    return bytes;
}

TEST(HostileInput, EachHasItsOutcomeAndLeavesEveryFileAsItWas) {
    // 10 << 20 is 10485760 bytes, with no newline at the end.
    const std::string tenMegabyteLine = textOfLength("x=x+1;", 10 << 20);
    const std::string longPath(10000, 'p');
    const std::string oddTemplate = "t \"q\" $(touch pwned).c";
    const std::string oddAnswer = gbk("答案") + " `touch pwned` 'x'.c";
    // A set, non-empty ANSWER_CHECK_LAUNCHER marks a run through a launcher, where the named-pipe
    // cases are left out.
    const bool emulated = getenv("ANSWER_CHECK_LAUNCHER") != nullptr &&
                          *getenv("ANSWER_CHECK_LAUNCHER") != '\0';
    auto nothing = [](const TemporaryDirectory&) {};
    auto checked = [](const std::string& report) {
        return limitHeading() + verdict() + comparingLine("template.c", "answer.c.skip") + report +
               closingPrompt();
    };
    auto asked = [](const std::string& rest) { return templatePrompt() + answerPrompt() + rest; };

    // Typed paths are read as 199 bytes at most, so the 10000-character line fails as 199 a's; a
    // Ctrl-Z at the start of a typed line gives an empty path and a NUL cuts the path before it.
    const HostileCase cases[] = {
        // Answer files.
        {"empty answer", [](const TemporaryDirectory& d) { writeAnswer(d, ""); },
         {"template.c", "answer.c"}, "\n",
         [&] { return checked(kTemplateLinesAllGone + "***** answer.c.skip\n*****\n\n"); }, "", 0},
        {"binary answer",
         [](const TemporaryDirectory& d) { writeAnswer(d, binaryBytes(1 << 20)); },
         {"template.c", "answer.c"}, "\n",
         [&] {
             // Random bytes make the masked copy's lines unforeseeable, so only the start up to
             // the template's lines and the end from the closing stars are fixed, and the loop
             // compares those two pieces.
             return limitHeading() + verdict() + comparingLine("template.c", "answer.c.skip") +
                    kTemplateLinesAllGone;
         },
         "*****\n\n" + closingPrompt(), 0},
        {"one line of 10 MB is copied whole",
         [&](const TemporaryDirectory& d) { writeAnswer(d, tenMegabyteLine); },
         {"template.c", "answer.c"}, "\n",
         [&] {
             // The masked copy holds the whole 10 MB line as its only line, listed after the
             // template's five.
             return checked(kTemplateLinesAllGone + "***** answer.c.skip\n    1:  " +
                            tenMegabyteLine + "\n*****\n\n");
         },
         "", 0},
        {"one line of 10 MB after the end is code in 998-byte pieces",
         [&](const TemporaryDirectory& d) { writeAnswer(d, kBareTemplate + tenMegabyteLine); },
         {"template.c", "answer.c"}, "\n",
         // 10485760 bytes: 10506 pieces of 998 bytes and one of 772.
         [] { return limitHeading() + afterEndMessages(6, 6 + 10506) + closingPrompt(); }, "", 0},
        {"100000 lines of violations",
         [](const TemporaryDirectory& d) { writeAnswer(d, kBareTemplate + textOfLength("x();\n", 500000)); },
         {"template.c", "answer.c"}, "\n",
         [] { return limitHeading() + afterEndMessages(6, 100005) + closingPrompt(); }, "", 0},
        {"nul in fixed text does not hide the change",
         [](const TemporaryDirectory& d) {
             // The expected comparison shows the NUL's line as "    return 0;" joined with the "}"
             // after it, so the copy has four lines to the template's five and the change still
             // shows.
             writeAnswer(d, std::string("int main(void)\n{\n    return 0;") + '\0' +
                                " hidden();\n}\n/* Program End */\n");
         },
         {"template.c", "answer.c"}, "\n",
         [&] {
             return checked(
                 "***** template.c\n    2:  {\n    3:      return 0;\n    4:  }\n"
                 "    5:  /* Program End */\n"
                 "***** answer.c.skip\n    2:  {\n    3:      return 0;}\n"
                 "    4:  /* Program End */\n*****\n\n");
         },
         "", 0},
        {"nul after the end is code",
         [](const TemporaryDirectory& d) { writeAnswer(d, kBareTemplate + std::string("\0\n", 2)); },
         {"template.c", "answer.c"}, "\n",
         [] { return limitHeading() + afterEndMessage(6) + closingPrompt(); }, "", 0},

        // Typed input.
        {"ctrl-z typed at the template prompt", nothing, {}, "\x1atemplate.c\nanswer.c\n",
         [&] { return asked(templateFailure("")); }, "", 1},
        {"ctrl-z typed at the answer prompt", nothing, {}, "template.c\n\x1a" "answer.c\n",
         [&] { return asked(answerFailure("")); }, "", 1},
        {"nul typed in a path ends it", nothing, {}, std::string("templ\0ate.c\nanswer.c\n\n", 22),
         [&] { return asked(templateFailure("templ")); }, "", 1},
        {"typed path of 10000 characters", nothing, {}, std::string(10000, 'a') + "\n\n",
         [&] { return asked(templateFailure(std::string(199, 'a'))); }, "", 1},
        {"typed directory", nothing, {}, "template.c\n.\n\n",
         [&] { return asked(answerFailure(".")); }, "", 1},
        {"end of input at the failure's wait", nothing, {}, "missing.c\nanswer.c\n",
         [&] { return asked(templateFailure("missing.c")); }, "", 1},
        {"end of input ends the answer path", nothing, {}, "template.c\nanswer.c",
         [&] { return asked(checked(noDifferences())); }, "", 0},

        // Paths given as arguments.
        {"argument of 10000 characters", nothing, {longPath, "answer.c"}, "\n",
         [&] { return templateFailure(longPath); }, "", 1},
        {"arguments with blanks, quotes, commands and GBK",
         [&](const TemporaryDirectory& d) {
             writeFile(d.file(oddTemplate), kBareTemplate);
             writeFile(d.file(oddAnswer), kBareTemplate);
         },
         {oddTemplate, oddAnswer}, "\n",
         [&] {
             // The masked copy is named after the odd answer name with .skip, and its text equals
             // the template's.
             return limitHeading() + verdict() + comparingLine(oddTemplate, oddAnswer + ".skip") +
                    noDifferences() + closingPrompt();
         },
         "", 0},
    };
    // Named pipes: nothing writes to them, and the tool must not wait for
    // a writer.
    const HostileCase pipes[] = {
        {"answer is a named pipe", [](const TemporaryDirectory& d) { replaceByFifo(d, "answer.c"); },
         {"template.c", "answer.c"}, "\n",
         [&] { return checked(kTemplateLinesAllGone + "***** answer.c.skip\n*****\n\n"); }, "", 0},
        {"template is a named pipe",
         [](const TemporaryDirectory& d) { replaceByFifo(d, "template.c"); },
         {"template.c", "answer.c"}, "\n",
         [&] {
             // A pipe as template reads as no lines: the template's part of the report is empty
             // and every masked line is listed.
             return checked("***** template.c\n***** answer.c.skip\n    1:  int main(void)\n"
                            "    2:  {\n    3:      return 0;\n    4:  }\n"
                            "    5:  /* Program End */\n*****\n\n");
         },
         "", 0},
        {"masked path is a named pipe",
         [](const TemporaryDirectory& d) { replaceByFifo(d, "answer.c.skip"); },
         {"template.c", "answer.c"}, "\n", [] { return maskedFailure("answer.c.skip"); }, "", 1},
    };

    // Pointers into both arrays, which outlive the loop.
    std::vector<const HostileCase*> all;
    for (const HostileCase& c : cases) all.push_back(&c);
    if (!emulated)
        for (const HostileCase& c : pipes) all.push_back(&c);
    // Each case starts from a fresh directory with both files holding kBareTemplate, which prepare
    // may then replace.
    for (const HostileCase* c : all) {
        TemporaryDirectory directory;
        writeFile(directory.file("template.c"), kBareTemplate);
        writeFile(directory.file("answer.c"), kBareTemplate);
        c->prepare(directory);
        // Taken after prepare, so the check after the run sees only the tool's own doing: nothing
        // left behind, nothing changed.
        const std::map<std::string, std::string> before = snapshot(directory.path());
        ToolResult result = runTool(c->arguments, c->input, directory.path());
        const std::string expected = platformLines(c->output());
        if (c->outputEnd.empty()) {
            EXPECT_TRUE(sameText(result.output, expected)) << c->name;
        } else {
            const std::string end = platformLines(c->outputEnd);
            EXPECT_TRUE(sameText(result.output.substr(0, expected.size()), expected)) << c->name;
            // Requires room for both pieces, so the prefix and suffix checks never overlap.
            EXPECT_GE(result.output.size(), expected.size() + end.size()) << c->name;
            // std::min keeps the start position at zero or more when the output is shorter than
            // end.
            EXPECT_TRUE(sameText(result.output.substr(result.output.size() - std::min(end.size(), result.output.size())), end))
                << c->name;
        }
        EXPECT_EQ(result.status, c->status) << c->name;
        EXPECT_EQ(result.errors, "") << c->name;
        EXPECT_TRUE(snapshot(directory.path()) == before) << c->name;
    }
}

}  // namespace
