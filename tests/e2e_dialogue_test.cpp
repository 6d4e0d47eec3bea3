// The built tool run as an examinee runs it: paths typed or given as
// arguments, answers piped in, whole outputs compared byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "tool_process.h"

namespace {

class Dialogue : public testing::Test {
protected:
    void SetUp() override {
        // Both inputs start out identical, so a run that gets both paths ends with a report of no
        // differences unless the test rewrites one of them.
        writeFile(file("template.c"), kBareTemplate);
        writeFile(file("answer.c"), kBareTemplate);
    }
    std::string file(const std::string& name) const { return directory.file(name); }
    // The fixture directory is the tool's working directory, so relative paths such as
    // "template.c" resolve there; the input is piped to the tool's standard input.
    ToolResult run(const std::vector<std::string>& arguments, const std::string& input) {
        return runTool(arguments, input, directory.path());
    }
    // The text of a check that finds nothing: the verdict, then the report comparing the template
    // with the masked copy, which is named as the answer path plus ".skip". A test that uses
    // another template name passes it here, since the report names it. platformLines is applied to
    // the whole text.
    std::string cleanComparison(const std::string& templatePath = "template.c",
                                const std::string& maskedPath = "answer.c.skip") {
        return platformLines(verdict() +
                             comparisonReport(templatePath, maskedPath, noDifferences()));
    }
    TemporaryDirectory directory;
};

TEST_F(Dialogue, AsksForBothPathsAndChecksCleanly) {
    // Three lines: the template path, the answer path, and an empty line that answers the closing
    // prompt so the tool quits after one check. The prompts run together in the output because
    // piped input is not echoed.
    ToolResult result = run({}, "template.c\nanswer.c\n\n");
    EXPECT_EQ(result.output, platformLines(templatePrompt() + answerPrompt() + limitHeading()) +
                                 cleanComparison() + platformLines(closingPrompt()));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    // The masked copy exists only while the tool runs; after a normal quit it is gone.
    EXPECT_FALSE(fileExists(file("answer.c.skip")));
}

TEST_F(Dialogue, TwoArgumentsAreThePathsAndNothingIsAsked) {
    // With two arguments the output starts at the limit heading, and the single "\n" only answers
    // the closing prompt.
    ToolResult result = run({"template.c", "answer.c"}, "\n");
    EXPECT_EQ(result.output, platformLines(limitHeading()) + cleanComparison() +
                                 platformLines(closingPrompt()));
    EXPECT_EQ(result.status, 0);
}

TEST_F(Dialogue, OneOrThreeArgumentsStillAsk) {
    // Neither count is taken as the two paths. The tool asks as it would with no arguments, so
    // only the start of the output is checked, and the typed paths then check cleanly.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"x"}, std::vector<std::string>{"x", "y", "z"}}) {
        ToolResult result = run(arguments, "template.c\nanswer.c\n\n");
        EXPECT_EQ(result.output.substr(0, platformLines(templatePrompt()).size()),
                  platformLines(templatePrompt()));
        EXPECT_EQ(result.status, 0);
    }
}

// One run that must fail. prepare alters the scratch directory before the run. expected builds the
// whole output before platformLines is applied. posixOnly cases are dropped when the tool runs
// under Wine.
struct FailureCase {
    const char* name;
    std::function<void(const TemporaryDirectory&)> prepare;
    std::vector<std::string> arguments;
    std::string input;
    std::function<std::string()> expected;
    bool posixOnly = false;  ///< the case cannot be made under Wine
};

TEST_F(Dialogue, FileFailuresPrintTheirMessageWaitAndEndWithStatusOne) {
    // A 300-byte name given as an argument; the failure message must repeat it whole.
    const std::string longPath(300, 'p');
    auto nothing = [](const TemporaryDirectory&) {};
    // Puts template text at the masked copy's path, so a template argument that names that path
    // would have its own file overwritten by the masked copy.
    auto templateAsMaskedCopy = [](const TemporaryDirectory& d) {
        writeFile(d.file("answer.c.skip"), kBareTemplate);
    };
    std::vector<FailureCase> cases = {
        {"template missing", nothing, {}, "missing.c\nanswer.c\n\n",
         [] { return templatePrompt() + answerPrompt() + templateFailure("missing.c"); }},
        {"answer missing", nothing, {}, "template.c\nmissing.c\n\n",
         [] { return templatePrompt() + answerPrompt() + answerFailure("missing.c"); }},
        {"empty lines give empty paths", nothing, {}, "\n\n\n",
         [] { return templatePrompt() + answerPrompt() + templateFailure(""); }},
        {"end of input before the paths", nothing, {}, "",
         [] { return templatePrompt() + answerPrompt() + templateFailure(""); }},
        {"end of input before the answer path", nothing, {}, "template.c\n",
         [] { return templatePrompt() + answerPrompt() + answerFailure(""); }},
        {"template is a directory",
         [](const TemporaryDirectory& d) { mkdir(d.file("dir").c_str(), 0755); },
         {"dir", "answer.c"}, "\n", [] { return templateFailure("dir"); }},
        {"answer is a directory",
         [](const TemporaryDirectory& d) { mkdir(d.file("dir").c_str(), 0755); },
         {"template.c", "dir"}, "\n", [] { return answerFailure("dir"); }},
        {"masked path is a directory",
         [](const TemporaryDirectory& d) { mkdir(d.file("answer.c.skip").c_str(), 0755); },
         {"template.c", "answer.c"}, "\n", [] { return maskedFailure("answer.c.skip"); }},
        {"masked path is a symbolic link to the template",
         [](const TemporaryDirectory& d) {
             // The link's relative target resolves inside the scratch directory. An ASSERT in this
             // void lambda returns only from the lambda, not from the test.
             ASSERT_EQ(symlink("template.c", d.file("answer.c.skip").c_str()), 0);
         },
         {"template.c", "answer.c"}, "\n", [] { return maskedFailure("answer.c.skip"); }},
        {"masked path is a dangling symbolic link",
         [](const TemporaryDirectory& d) {
             // elsewhere.c is never created; the check at the end of each case shows nothing was
             // written through the link.
             ASSERT_EQ(symlink("elsewhere.c", d.file("answer.c.skip").c_str()), 0);
         },
         {"template.c", "answer.c"}, "\n", [] { return maskedFailure("answer.c.skip"); },
         true},
        {"masked path is a hard link to the template",
         [](const TemporaryDirectory& d) {
             // A hard link shares the template's inode, so writing the masked copy there would
             // rewrite the template itself.
             ASSERT_EQ(link(d.file("template.c").c_str(), d.file("answer.c.skip").c_str()), 0);
         },
         {"template.c", "answer.c"}, "\n", [] { return maskedFailure("answer.c.skip"); }},
        {"masked path is a hard link to the answer",
         [](const TemporaryDirectory& d) {
             // The same for the answer: the masked copy would overwrite the file it is made from.
             ASSERT_EQ(link(d.file("answer.c").c_str(), d.file("answer.c.skip").c_str()), 0);
         },
         {"template.c", "answer.c"}, "\n", [] { return maskedFailure("answer.c.skip"); }},
        {"template named like the masked copy", templateAsMaskedCopy,
         {"answer.c.skip", "answer.c"}, "\n", [] { return maskedFailure("answer.c.skip"); }},
        {"template named like the masked copy behind ./", templateAsMaskedCopy,
         {"./answer.c.skip", "answer.c"}, "\n", [] { return maskedFailure("answer.c.skip"); }},
        {"overlong template argument", nothing, {longPath, "answer.c"}, "\n",
         [&] { return templateFailure(longPath); }},
        {"overlong answer argument", nothing, {"template.c", longPath}, "\n",
         [&] { return answerFailure(longPath); }},
    };
    // Under Wine, the posixOnly cases are removed and cases that depend on Windows path rules are
    // added.
    if (windowsTool()) {
        // Under Wine a Unix symbolic link is the file it points to, and a
        // dangling one no file at all; Windows' own symbolic links are
        // reparse points, which the tool refuses as such, but Wine cannot
        // make one. The link to the template is still refused, as the
        // template's own file.
        cases.erase(std::remove_if(cases.begin(), cases.end(),
                                   [](const FailureCase& c) { return c.posixOnly; }),
                    cases.end());
        // Windows names are case-insensitive, and .\ is the current folder.
        cases.push_back({"template named like the masked copy in capitals", templateAsMaskedCopy,
                         {"ANSWER.C.SKIP", "answer.c"}, "\n",
                         [] { return maskedFailure("answer.c.skip"); }});
        // In C++ source "\\" is one backslash, so the argument is .\answer.c.skip.
        cases.push_back({"template named like the masked copy behind .\\", templateAsMaskedCopy,
                         {".\\answer.c.skip", "answer.c"}, "\n",
                         [] { return maskedFailure("answer.c.skip"); }});
        // The masked path is built from the answer as given, ANSWER.C.skip. With case ignored,
        // that is the template argument, so the message names the path in the answer's own case.
        cases.push_back({"answer in capitals, its masked copy the template", templateAsMaskedCopy,
                         {"answer.c.skip", "ANSWER.C"}, "\n",
                         [] { return maskedFailure("ANSWER.C.skip"); }});
        // Typed rather than given as an argument: the masked copy Answer.C.skip matches the hard
        // link to the template only when case is ignored.
        cases.push_back({"typed answer in other case, its masked copy a hard link to the template",
                         [](const TemporaryDirectory& d) {
                             ASSERT_EQ(link(d.file("template.c").c_str(),
                                            d.file("answer.c.skip").c_str()),
                                       0);
                         },
                         {}, "template.c\nAnswer.C\n\n",
                         [] {
                             // Typed paths show both prompts before the failure, because both
                             // paths are read before either file is opened.
                             return templatePrompt() + answerPrompt() +
                                    maskedFailure("Answer.C.skip");
                         }});
    }
    // Each case gets its own directory, so links and directories made by one case cannot reach the
    // next case or the fixture.
    for (const FailureCase& c : cases) {
        TemporaryDirectory scratch;
        writeFile(scratch.file("template.c"), kBareTemplate);
        writeFile(scratch.file("answer.c"), kBareTemplate);
        c.prepare(scratch);
        struct stat before;
        // lstat does not follow links. A dangling link therefore counts as existing, and the mode
        // and inode recorded are the link's own.
        bool maskedExisted = lstat(scratch.file("answer.c.skip").c_str(), &before) == 0;
        std::string maskedBefore =
            maskedExisted && S_ISREG(before.st_mode) ? readFile(scratch.file("answer.c.skip")) : "";
        ToolResult result = runTool(c.arguments, c.input, scratch.path());
        EXPECT_EQ(result.output, platformLines(c.expected())) << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.errors, "") << c.name;
        // Both inputs must still hold the bare template, which shows that no masked copy was
        // written through a link or under the template's name.
        EXPECT_EQ(readFile(scratch.file("template.c")), kBareTemplate) << c.name;
        EXPECT_EQ(readFile(scratch.file("answer.c")), kBareTemplate) << c.name;
        struct stat after;
        // The masked path must exist afterwards exactly when it existed before: a failed run
        // neither leaves a new one nor removes one it refused.
        EXPECT_EQ(lstat(scratch.file("answer.c.skip").c_str(), &after) == 0, maskedExisted)
            << c.name;
        if (maskedExisted) {
            EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
            // The same mode and inode show that the entry was not replaced, for example a link
            // swapped for a new regular file.
            EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
            if (S_ISREG(before.st_mode)) {
                EXPECT_EQ(readFile(scratch.file("answer.c.skip")), maskedBefore) << c.name;
            }
        }
        EXPECT_FALSE(fileExists(scratch.file("elsewhere.c"))) << c.name;
    }
}

TEST_F(Dialogue, AnOverlongTypedTemplatePathLendsItsRestToTheAnswerPath) {
    // 199 bytes are the template path; the other 51 and the newline are
    // taken as the answer path without waiting.
    ToolResult result = run({}, std::string(250, 'a') + "\n\n");
    // Only the 199 bytes that fit the first read are named. The template failure comes first, and
    // the answer path, made of the rest of the line, is never opened.
    EXPECT_EQ(result.output, platformLines(templatePrompt() + answerPrompt() +
                                           templateFailure(std::string(199, 'a'))));
    EXPECT_EQ(result.status, 1);
}

TEST_F(Dialogue, TheRestOfAnOverlongAnswerPathIsDiscardedAtTheWait) {
    // Were the rest not discarded, its first byte 'R' would answer the wait.
    std::string answerPath = std::string(199, 'b');
    // 199 bytes of 'b' fill the answer read, which leaves "R\n" in the input when the failure
    // waits.
    ToolResult result = run({}, "template.c\n" + answerPath + "R\n");
    // The answer failure names exactly the 199 bytes, without the 'R'.
    EXPECT_EQ(result.output,
              platformLines(templatePrompt() + answerPrompt() + answerFailure(answerPath)));
    EXPECT_EQ(result.status, 1);
}

TEST_F(Dialogue, APathOf198BytesIsTakenWhole) {
    // 196 + 2 = 198 bytes plus the newline fit in one 199-byte read, so the name arrives whole and
    // the file is found.
    std::string name = std::string(196, 'n') + ".c";
    writeFile(file(name), kBareTemplate);
    ToolResult result = run({}, name + "\nanswer.c\n\n");
    EXPECT_EQ(result.output, platformLines(templatePrompt() + answerPrompt() + limitHeading()) +
                                 cleanComparison(name) + platformLines(closingPrompt()));
}

TEST_F(Dialogue, TypedPathsMayEndInCrLf) {
    // A CR before each LF is dropped from typed paths and from the closing answer; if it were
    // kept, "template.c\r" would not be found.
    ToolResult result = run({}, "template.c\r\nanswer.c\r\n\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, platformLines(templatePrompt() + answerPrompt() + limitHeading()) +
                                 cleanComparison() + platformLines(closingPrompt()));
}

TEST_F(Dialogue, ClosingAnswersDecideBetweenRepeatAndQuit) {
    struct {
        const char* input;
        int runs;
    } const cases[] = {
        {"\n", 1},          {"x\n", 1},     {" r\n", 1},          {"", 1},
        {"r\n\n", 2},       {"R\n\n", 2},   {"r2\n\n", 2},         {"Ready\n\n", 2},
        {"R\nR\n\n", 3},    {"R\n", 2},     {"R\r\n\r\n", 2},      {"R\n\x1a" "R\n", 2},
    };
    const std::string oneRun = platformLines(limitHeading()) + cleanComparison() +
                               platformLines(closingPrompt());
    for (const auto& c : cases) {
        std::string expected = oneRun;
        // Each repeat is preceded by four empty lines and then prints the whole run again.
        for (int run = 1; run < c.runs; ++run) expected += platformLines("\n\n\n\n") + oneRun;
        ToolResult result = run({"template.c", "answer.c"}, c.input);
        EXPECT_EQ(result.output, expected) << '"' << c.input << '"';
        EXPECT_EQ(result.status, 0) << '"' << c.input << '"';
        // The masked copy is removed on quit, however many checks ran.
        EXPECT_FALSE(fileExists(file("answer.c.skip"))) << '"' << c.input << '"';
    }
}

TEST_F(Dialogue, RepeatChecksTheChangedAnswerAndRewritesTheMaskedCopy) {
    // The first line carries trailing spaces; the masked copy below equals the bare template, so
    // the masking leaves them out.
    writeFile(file("answer.c"), "int main(void)   \n{\n    return 0;\n}\n/* Program End */\n");
    ToolProcess tool({"template.c", "answer.c"}, directory.path());
    // ToolProcess keeps the tool running, so the files can be read and changed while it waits at
    // the closing prompt.
    ASSERT_TRUE(tool.waitForOutput(platformLines(closingPrompt())));
    // The masked copy is there while the tool waits.
    EXPECT_EQ(readFile(file("answer.c.skip")), platformLines(kBareTemplate));

    // The answer gains a line after the end marker while the tool waits, so the repeat must read
    // the file afresh.
    writeFile(file("answer.c"), kBareTemplate + "extra();\n");
    tool.write("R\n");
    // With 2, the wait is for the closing prompt printed by the second check.
    ASSERT_TRUE(tool.waitForOutput(platformLines(closingPrompt()), 2));
    // The rewritten masked copy still ends at the end marker; the added line is not in it.
    EXPECT_EQ(readFile(file("answer.c.skip")), platformLines(kBareTemplate));

    tool.write("\n");
    // Closing the input means finish cannot block on a read that is never answered.
    tool.closeInput();
    ToolResult result = tool.finish();
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fileExists(file("answer.c.skip")));
    EXPECT_EQ(result.output, platformLines(limitHeading()) + cleanComparison() +
                                 platformLines(closingPrompt() + "\n\n\n\n" + limitHeading() +
                                               afterEndMessage(6) + closingPrompt()));
}

TEST_F(Dialogue, AMaskedCopyLeftFromBeforeIsReplacedWhole) {
    // Longer than the new masked copy: none of it may survive at its end.
    writeFile(file("answer.c.skip"), std::string(100000, 'x') + "\n");
    ToolProcess tool({"template.c", "answer.c"}, directory.path());
    ASSERT_TRUE(tool.waitForOutput(platformLines(closingPrompt())));
    // Exactly the template, so the 100,001 old bytes were replaced, not overwritten from the
    // start.
    EXPECT_EQ(readFile(file("answer.c.skip")), platformLines(kBareTemplate));
    tool.write("\n");
    tool.closeInput();
    ToolResult result = tool.finish();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output,
              platformLines(limitHeading()) + cleanComparison() + platformLines(closingPrompt()));
    EXPECT_FALSE(fileExists(file("answer.c.skip")));
}

// Ctrl-C, Ctrl-\, the session ending, kill, a timer or a fault while the
// tool waits at its closing prompt: the masked copy goes with it, and the
// tool ends by that signal, not with a status that says it finished.
TEST_F(Dialogue, ASignalThatEndsTheToolAtTheClosingPromptRemovesTheMaskedCopy) {
    if (windowsTool()) GTEST_SKIP() << "signals are sent the POSIX way";
    // Every signal whose default action ends a process, but SIGKILL, which
    // nothing can catch, and SIGPIPE and SIGXFSZ, which the tool ignores
    // so that a failed write is an error it reports.
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU,
                                SIGVTALRM, SIGPROF, SIGSYS, SIGPOLL, SIGRTMIN, SIGRTMAX};
#ifdef SIGPWR
    // These signals exist only on some systems, so they are added only where they are defined.
    signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
    ToolOptions options;
    // A limit of 0 keeps the fault signals from writing core files.
    options.coreSizeLimit = 0;  // the faults' signals would dump a core
    // A fresh tool for each signal in the same directory. The masked copy is confirmed to exist
    // before the kill, so its absence afterwards is the tool's doing.
    for (int signal : signals) {
        ToolProcess tool({"template.c", "answer.c"}, directory.path(), options);
        ASSERT_TRUE(tool.waitForOutput(platformLines(closingPrompt()))) << signal;
        ASSERT_TRUE(fileExists(file("answer.c.skip"))) << signal;
        kill(tool.pid(), signal);
        // Closing the input after the kill means that a tool which survived would read end of
        // input and quit normally, and the signal check would then fail.
        tool.closeInput();
        ToolResult result = tool.finish();
        // The tool must end by the very signal it received, not by exiting after its cleanup.
        EXPECT_EQ(result.signal, signal) << strsignal(signal);
        EXPECT_FALSE(fileExists(file("answer.c.skip"))) << "signal " << signal << ", " << strsignal(signal);
        EXPECT_TRUE(fileExists(file("answer.c"))) << "signal " << signal;
        EXPECT_TRUE(fileExists(file("template.c"))) << "signal " << signal;
    }
}

TEST_F(Dialogue, RepeatFailsWhenTheAnswerIsGoneMeanwhile) {
    ToolProcess tool({"template.c", "answer.c"}, directory.path());
    ASSERT_TRUE(tool.waitForOutput(platformLines(closingPrompt())));
    // The answer is deleted while the tool waits, so the repeat cannot open it.
    unlink(file("answer.c").c_str());
    // "r" repeats, and the empty line answers the wait after the answer failure.
    tool.write("r\n\n");
    tool.closeInput();
    ToolResult result = tool.finish();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, platformLines(limitHeading()) + cleanComparison() +
                                 platformLines(closingPrompt() + "\n\n\n\n" +
                                               answerFailure("answer.c")));
    EXPECT_FALSE(fileExists(file("answer.c.skip")));
}

TEST_F(Dialogue, AnswerFilesInTextMode) {
    const std::string clean =
        verdict() + comparisonReport("template.c", "answer.c.skip", noDifferences());
    // The report when the masked copy is empty: all five template lines and no lines from the
    // copy.
    const std::string allDeleted = verdict() + comparisonReport("template.c", "answer.c.skip",
                                   "***** template.c\n"
                                   "    1:  int main(void)\n"
                                   "    2:  {\n"
                                   "    3:      return 0;\n"
                                   "    4:  }\n"
                                   "    5:  /* Program End */\n"
                                   "***** answer.c.skip\n"
                                   "*****\n\n");
    struct {
        const char* name;
        std::string answer;
        std::string report;
        std::string masked;
    } const cases[] = {
        {"crlf line ends", "int main(void)  \r\n{\r\n    return 0;\r\n}\r\n/* Program End */\r\n",
         clean, kBareTemplate},
        {"ctrl-z ends the data", kBareTemplate + "\x1a" + "added();\n", clean, kBareTemplate},
        {"ctrl-z first", "\x1a" + kBareTemplate, allDeleted, ""},
        {"no final newline", "int main(void)\n{\n    return 0;\n}\n/* Program End */", clean,
         "int main(void)\n{\n    return 0;\n}\n/* Program End */"},
        {"lone cr is code", kBareTemplate + "\r\n\r\r\n", afterEndMessage(7), kBareTemplate},
    };
    for (const auto& c : cases) {
        writeFile(file("answer.c"), c.answer);
        ToolProcess tool({"template.c", "answer.c"}, directory.path());
        ASSERT_TRUE(tool.waitForOutput(platformLines(closingPrompt()))) << c.name;
        // The masked copy is read while the tool waits, before quitting removes it.
        EXPECT_EQ(readFile(file("answer.c.skip")), platformLines(c.masked)) << c.name;
        tool.write("\n");
        tool.closeInput();
        ToolResult result = tool.finish();
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.output, platformLines(limitHeading() + c.report + closingPrompt()))
            << c.name;
    }
}

}  // namespace
