// answer-audit against hostile submissions and careless report paths:
// nothing it writes lands on an input, it keeps to the memory it is given,
// and a report is written whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_audit_support.h"
#include "e2e_support.h"

namespace {

// A folder with the template, submissions in s/ and an earlier run's
// reports (r.csv, r.json, rep/) beside them.
struct Exam {
    TemporaryDirectory directory;
    Exam() {
        writeFile(file("t.c"), gbk(kTemplateUtf8));
        mkdir(file("s").c_str(), 0755);
        mkdir(file("s/a").c_str(), 0755);
        writeFile(file("s/a/bad.c"), submission("    return 0;", "    return 1;"));
        writeFile(file("s/b.c"), gbk(kTemplateUtf8));
        EXPECT_EQ(runAudit({"submissions", "t.c", "s", "--csv", "r.csv", "--json", "r.json", "--html", "rep"},
                           path())
                      .status,
                  1);
    }
    std::string file(const std::string& name) const { return directory.file(name); }
    const std::string& path() const { return directory.path(); }
};

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// ---------------------------------------------------------------------------
// Reports never land on an input, nor on each other

TEST(AuditSafety, AReportThatWouldLandOnAnInputIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;  // after "submissions"
        std::string error;
    } cases[] = {
        {"JSON over the template", {"t.c", "s", "--json", "t.c"}, "the report t.c would be written over the template"},
        {"the template by another spelling", {"t.c", "s", "--csv", "./s/../t.c"}, "would be written over the template"},
        {"CSV over a submission in a folder", {"t.c", "s", "--csv", "s/a/bad.c"},
         "the report s/a/bad.c would be written over a submission in s"},
        {"JSON over a submission given", {"t.c", "s/b.c", "--json", "./s/b.c"},
         "the report ./s/b.c would be written over the submission s/b.c"},
        {"an examinee's file named --csv=b.c met by a *", {"t.c", "--csv=s/b.c", "s/b.c"},
         "would be written over the submission s/b.c"},
        {"one destination for two reports", {"t.c", "s", "--csv", "r", "--json", "r"},
         "--csv and --json both name r"},
        {"one destination for two reports, spelt twice", {"t.c", "s", "--csv", "r", "--json", "./r"},
         "--csv and --json both name r"},
        {"both reports on standard output", {"t.c", "s", "--csv", "-", "--json", "-"},
         "--csv and --json both name -"},
        {"a report file inside the report folder", {"t.c", "s", "--csv", "rep/x.csv", "--html", "rep"},
         "lies inside the report folder rep"},
        {"the report folder holds the submissions", {"t.c", "rep/sub", "--html", "rep"},
         "the report folder rep holds rep/sub"},
        {"the report folder is a submissions folder", {"t.c", "s", "--html", "s"},
         "s holds files that answer-audit did not write"},
    };
    for (const auto& c : cases) {
        Exam exam;
        const auto before = snapshot(exam.path());
        std::vector<std::string> arguments = {"submissions"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ToolResult result = runAudit(arguments, exam.path());
        EXPECT_EQ(result.status, 2) << c.name << "\n" << result.errors;
        EXPECT_EQ(result.output, "") << c.name;
        EXPECT_NE(result.errors.find(c.error), std::string::npos) << c.name << "\n" << result.errors;
        EXPECT_TRUE(snapshot(exam.path()) == before) << c.name << ": something was written";
    }
}

TEST(AuditSafety, AReportPathThatIsAnInputByAnotherNameIsRefused) {
    // The earlier report replaced by a hard link: writing it would hide the
    // input from the walk as if it were the report.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string report;
        std::string input;
        std::string error;
    } cases[] = {
        {"a submission met in a folder", {"submissions", "t.c", "s", "--json", "r.json"}, "r.json", "s/a/bad.c",
         "the report r.json would be written over the submission s/a/bad.c"},
        {"a file met in a folder and skipped", {"submissions", "t.c", "s", "--csv", "r.csv"}, "r.csv", "s/notes.txt",
         "the report r.csv would be written over the file s/notes.txt"},
        {"a submission given", {"submissions", "t.c", "s/b.c", "--json", "r.json"}, "r.json", "s/b.c",
         "the report r.json would be written over the submission s/b.c"},
        {"the template", {"submissions", "t.c", "s", "--csv", "r.csv"}, "r.csv", "t.c",
         "the report r.csv would be written over the template"},
        {"a submission compared by similar", {"similar", "t.c", "s", "--csv", "r.csv"}, "r.csv", "s/b.c",
         "the report r.csv would be written over the submission s/b.c"},
    };
    for (const auto& c : cases) {
        Exam exam;
        writeFile(exam.file("s/notes.txt"), "notes");
        ASSERT_EQ(unlink(exam.file(c.report).c_str()), 0);
        ASSERT_EQ(link(exam.file(c.input).c_str(), exam.file(c.report).c_str()), 0) << c.name;
        const auto before = snapshot(exam.path());
        ToolResult result = runAudit(c.arguments, exam.path());
        EXPECT_EQ(result.status, 2) << c.name << "\n" << result.output << result.errors;
        EXPECT_EQ(result.output, "") << c.name;
        // A Windows build names the files it met with backslashes.
        EXPECT_NE(slashed(result.errors).find(c.error), std::string::npos) << c.name << "\n" << result.errors;
        EXPECT_TRUE(snapshot(exam.path()) == before) << c.name << ": something was written";
    }
    // A report with another name that is no input is written as usual,
    // beside the folder audited or inside it.
    for (const std::string report : {"r.json", "s/r.json"}) {
        Exam exam;
        mkdir(exam.file("old").c_str(), 0755);
        writeFile(exam.file(report), "{}\n");
        ASSERT_EQ(link(exam.file(report).c_str(), exam.file("old/r.json").c_str()), 0);
        ToolResult result = runAudit({"submissions", "t.c", "s", "--json", report}, exam.path());
        EXPECT_EQ(result.status, 1) << report << "\n" << result.errors;
        EXPECT_EQ(jsonLines(readFile(exam.file(report))).size(), 2u) << report;
        EXPECT_EQ(readFile(exam.file("old/r.json")), "{}\n") << report;
    }
}

TEST(AuditSafety, AnExamineesFileNamedLikeAnOptionIsRefusedByEveryCommand) {
    // What the shell's * gives in a folder that holds t.c, a.c and one
    // entry named like an option: that name first, as it sorts first.
    enum Kind { kFile, kFolder, kDanglingLink };
    const struct {
        std::string name;
        Kind kind;
    } entries[] = {
        {"--csv=zz.c", kFile},    {"--json=zz.c", kFile}, {"--output=zz.c", kFile},
        {"--help", kFile},        {"--version", kFile},   {"-j", kFile},
        {"--html=zz", kFolder},   {"--help", kDanglingLink},
    };
    const std::vector<std::string> commands[] = {{"template"}, {"submissions", "t.c"}, {"similar", "t.c"}};
    for (const auto& entry : entries) {
        if (entry.kind == kDanglingLink && windowsTool()) continue;  // links made the POSIX way
        for (const auto& command : commands) {
            TemporaryDirectory directory;
            writeFile(directory.file("t.c"), gbk(kTemplateUtf8));
            writeFile(directory.file("a.c"), gbk(kTemplateUtf8));
            const std::string entryPath = directory.file(entry.name);
            if (entry.kind == kFile) {
                writeFile(entryPath, gbk(kTemplateUtf8) + "\x1a" "int hidden;\n");
            } else if (entry.kind == kFolder) {
                mkdir(entryPath.c_str(), 0755);
            } else {
                ASSERT_EQ(symlink("nowhere.c", entryPath.c_str()), 0);
            }
            prepareToolDirectory(directory.path());  // the test's own stand-ins, before the snapshot
            const auto before = snapshot(directory.path());
            std::vector<std::string> arguments = command;
            arguments.push_back(entry.name);
            arguments.push_back("a.c");
            ToolResult result = runAudit(arguments, directory.path());
            const std::string what = command[0] + " with " + entry.name;
            EXPECT_EQ(result.status, 2) << what << "\n" << result.output << result.errors;
            EXPECT_EQ(result.output, "") << what;
            EXPECT_NE(result.errors.find("answer-audit: " + entry.name +
                                         " is an option and also the name of a file, so nothing was done"),
                      std::string::npos)
                << what << "\n" << result.errors;
            EXPECT_NE(result.errors.find("end the options with -- before file names"), std::string::npos) << what;
            EXPECT_NE(result.errors.find("./*"), std::string::npos) << what;
            EXPECT_TRUE(snapshot(directory.path()) == before) << what << ": something was written";
        }
    }
}

TEST(AuditSafety, ANameThatBeginsWithADashIsAPathAfterTwoDashesOrWithItsFolder) {
    const std::vector<std::string> spellings[] = {{"--", "--csv=b.c"}, {"./--csv=b.c"}};
    for (const auto& spelling : spellings) {
        Exam exam;
        writeFile(exam.file("--csv=b.c"), gbk(kTemplateUtf8));
        std::vector<std::string> arguments = {"submissions", "t.c"};
        arguments.insert(arguments.end(), spelling.begin(), spelling.end());
        arguments.push_back("s/b.c");
        ToolResult result = runAudit(arguments, exam.path());
        EXPECT_EQ(result.status, 0) << spelling.back() << "\n" << result.errors;
        EXPECT_NE(result.output.find(platformLines("clean                  0 violations    0 changed   0 structure   3 blank  -  " +
                                                   slashed(spelling.back()) + "\n")),
                  std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("2 submissions: 2 clean"), std::string::npos) << result.output;
    }
}

TEST(AuditSafety, TheReportsOfTheRunAreNeverAudited) {
    Exam exam;
    mkdir(exam.file("s/zz").c_str(), 0755);
    // A report named like a submission, in the folder audited: left out as
    // it is written; once there, it is a submission like any other, and
    // is not written over.
    ToolResult result = runAudit({"submissions", "t.c", "s", "--csv", "s/zz/r.c"}, exam.path());
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_NE(result.output.find("2 submissions: 1 clean, 1 changed"), std::string::npos) << result.output;
    const std::string report = readFile(exam.file("s/zz/r.c"));
    result = runAudit({"submissions", "t.c", "s", "--csv", "s/zz/r.c"}, exam.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(readFile(exam.file("s/zz/r.c")), report);
    // Every file counts; the report folder inside the folder audited is
    // left out as it is written, and when it is there already.
    for (int run = 0; run < 2; ++run) {
        result = runAudit({"submissions", "t.c", "s", "--glob", "*", "--html", "s/rep"}, exam.path());
        EXPECT_EQ(result.status, 1) << result.errors;
        EXPECT_NE(result.output.find("3 submissions: 1 clean, 2 changed"), std::string::npos)
            << "run " << run << "\n" << result.output << result.errors;
        EXPECT_EQ(result.output.find("s/rep"), std::string::npos) << result.output;
    }
}

TEST(AuditSafety, EachFileIsAuditedOnceHoweverItIsNamed) {
    Exam exam;
    ToolResult result = runAudit({"submissions", "t.c", "s/a", "./s/a", "s/a/bad.c", "s/./a/bad.c",
                                  exam.file("s/a/bad.c"), "--json", "-"},
                                 exam.path());
    std::vector<Json> objects = jsonLines(result.output);
    ASSERT_EQ(objects.size(), 1u) << result.output;
    std::string path = slashed(objects[0]["path"]);
    EXPECT_EQ(path.substr(path.size() - 7), "a/bad.c") << path;
}

// ---------------------------------------------------------------------------
// Reports whole or not at all

TEST(AuditSafety, AFailedRunLeavesTheEarlierReportsAsTheyWere) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::function<void(const Exam&)> prepare;
    } cases[] = {
        {"the template missing", {"submissions", "missing.c", "s"}, [](const Exam&) {}},
        {"no submission found", {"submissions", "t.c", "empty"},
         [](const Exam& e) { mkdir(e.file("empty").c_str(), 0755); }},
        {"only files that are skipped", {"submissions", "t.c", "notes"},
         [](const Exam& e) {
             mkdir(e.file("notes").c_str(), 0755);
             writeFile(e.file("notes/n.txt"), "x");
         }},
    };
    for (const auto& c : cases) {
        Exam exam;
        c.prepare(exam);
        const auto before = snapshot(exam.path());
        std::vector<std::string> arguments = c.arguments;
        for (const char* report : {"--csv", "r.csv", "--json", "r.json", "--html", "rep"}) arguments.push_back(report);
        ToolResult result = runAudit(arguments, exam.path());
        EXPECT_EQ(result.status, 2) << c.name << "\n" << result.errors;
        EXPECT_TRUE(snapshot(exam.path()) == before) << c.name << ": the earlier reports changed";
    }
}

TEST(AuditSafety, AnInterruptedRunLeavesTheEarlierReportsAsTheyWere) {
    if (windowsTool()) GTEST_SKIP() << "signals are sent the POSIX way";
    for (int signal : {SIGINT, SIGTERM}) {
        Exam exam;
        // A pipe with a writer that never writes: the audit waits on it.
        ASSERT_EQ(mkfifo(exam.file("pipe.c").c_str(), 0644), 0);
        int writer = open(exam.file("pipe.c").c_str(), O_RDWR);
        ASSERT_GE(writer, 0);
        const auto before = snapshot(exam.path());
        ToolOptions options;
        options.audit = true;
        ToolProcess tool({"submissions", "t.c", "s", "pipe.c", "--csv", "r.csv", "--json", "r.json",
                          "--html", "rep", "-j", "1"},
                         exam.path(), options);
        tool.closeInput();
        // Once its reports are being written beside the earlier ones. The
        // bound only keeps a broken build from hanging the suite: a minute,
        // however busy the machine.
        bool started = false;
        for (int i = 0; i < 2400 && !started; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            for (const auto& [name, kind] : snapshot(exam.path()))
                if (name.rfind(".rep.answer-audit-", 0) == 0) started = true;
        }
        EXPECT_TRUE(started);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(tool.pid(), signal);
        ToolResult result = tool.finish();
        close(writer);
        EXPECT_EQ(result.signal, signal) << result.errors;
        auto after = snapshot(exam.path());
        EXPECT_TRUE(after == before) << "signal " << signal << ": the earlier reports changed, or a "
                                     << "report being written was left";
    }
}

TEST(AuditSafety, TheReportFolderIsWrittenNeverThroughALink) {
    if (windowsTool()) GTEST_SKIP() << "symbolic links are made here the POSIX way";
    Exam exam;
    writeFile(exam.file("victim.html"), "keep me");
    unlink(exam.file("rep/index.html").c_str());
    symlink("../victim.html", exam.file("rep/index.html").c_str());
    ToolResult result = runAudit({"submissions", "t.c", "s", "--html", "rep"}, exam.path());
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_EQ(readFile(exam.file("victim.html")), "keep me");
    struct stat status;
    ASSERT_EQ(lstat(exam.file("rep/index.html").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));

    // A marker forged in a folder of someone else's pages: nothing deleted.
    mkdir(exam.file("forged").c_str(), 0755);
    mkdir(exam.file("forged/pages").c_str(), 0755);
    writeFile(exam.file("forged/.answer-audit-report"),
              "This folder holds a report written by answer-audit; answer-audit may write it again.\n");
    writeFile(exam.file("forged/pages/notes.html"), "mine");
    result = runAudit({"submissions", "t.c", "s", "--html", "forged"}, exam.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.errors.find("it holds pages/notes.html"), std::string::npos) << result.errors;
    EXPECT_EQ(readFile(exam.file("forged/pages/notes.html")), "mine");
}

TEST(AuditSafety, AReportCutShortSaysWhyAndLeavesTheEarlierOne) {
    if (windowsTool()) GTEST_SKIP() << "Wine is ended by the signal of a file size limit";
    Exam exam;
    const auto before = snapshot(exam.path());
    ToolOptions options;
    options.fileSizeLimit = 1500;  // as a full disk or a quota would
    ToolResult result = runAudit({"submissions", "t.c", "s", "--json", "r.json", "--html", "rep"}, exam.path(),
                                 options);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.errors.find(": File too large"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("Inappropriate ioctl"), std::string::npos) << result.errors;
    EXPECT_TRUE(snapshot(exam.path()) == before) << "the earlier reports changed";
}

// ---------------------------------------------------------------------------
// Memory

// Files that would take far more than the memory given, each audited
// under --memory: its verdict, and where checkPeak, the process's peak
// within the cap (a sanitizer's shadow memory is not the tool's: that is
// checked by MemoryPeakStaysWithinTheCap, which a sanitizer build skips
// and the test script runs again un-instrumented).
void auditWithinMemory(bool checkPeak) {
    TemporaryDirectory directory;
    writeFile(directory.file("t.c"), gbk(kTemplateUtf8));
    writeFile(directory.file("lines.c"), std::string(20000000, '\n'));
    writeFile(directory.file("after-end.c"), gbk(kSourceUtf8) + [] {
        std::string many;
        for (int i = 0; i < 400000; ++i) many += "x = 1;\n";
        return many;
    }());
    writeFile(directory.file("sparse.c"), "");
    ASSERT_EQ(truncate(directory.file("sparse.c").c_str(), 4ll << 30), 0);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* output;
    } cases[] = {
        {"20,000,000 empty lines", {"lines.c", "--memory", "100"}, "unreadable          too large"},
        {"400,000 lines after the end marker", {"after-end.c", "--memory", "60", "-j", "3"}, "unreadable          too large"},
        {"the same, given room", {"after-end.c", "--memory", "400", "-j", "3"}, "limits              400000 violations"},
        {"a sparse file of 4 GB", {"sparse.c", "--memory", "100"}, "unreadable          too large"},
        {"endless zeros", {"/dev/zero", "--memory", "100"}, "unreadable          too large"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"submissions", "t.c"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back("--json");
        arguments.push_back("r.json");
        ToolResult result = runAudit(arguments, directory.path());
        EXPECT_EQ(result.status, 1) << c.name << "\n" << result.errors;
        EXPECT_NE(result.output.find(c.output), std::string::npos) << c.name << "\n" << result.output;
        if (checkPeak) {
            EXPECT_LE(result.peakKilobytes, std::stol(c.arguments[2]) * 1024) << c.name;
        }
    }
}

TEST(AuditSafety, MemoryGivenIsMemoryKept) {
    if (windowsTool()) GTEST_SKIP() << "the memory of a process under Wine is Wine's";
    auditWithinMemory(!sanitized());
}

TEST(AuditSafety, MemoryPeakStaysWithinTheCap) {
    if (windowsTool() || sanitized()) GTEST_SKIP() << "the peak memory is the native, un-instrumented tool's";
    auditWithinMemory(true);
}

// similar under --memory: the cohort's index and pairs within it, and where
// checkPeak, the process's peak too (see auditWithinMemory).
void similarWithinMemory(bool checkPeak) {
    // 1,920 submissions in 120 crowds of 16 that share every answer: every
    // fingerprint is indexed, every crowd's pairs scored, many pairs kept.
    TemporaryDirectory directory;
    writeFile(directory.file("t.c"), gbk(kTemplateUtf8));
    mkdir(directory.file("s").c_str(), 0755);
    for (int crowd = 0; crowd < 120; ++crowd) {
        const std::string n = std::to_string(crowd);
        std::string text = kSourceUtf8;
        auto put = [&](const std::string& from, const std::string& to) { text.replace(text.find(from), from.size(), to); };
        put("    for (i = 1; i <= 10; i++)\n        sum += i;\n",
            "    for (i = " + n + "; i < 99; i += 3)\n        sum += i * " + n + " % 7;\n");
        put("    sum = sum * 1;", "    sum = sum * " + n + " + 11;");
        put("printf(\"%d\\n\", sum);", "printf(\"%d " + n + "\\n\", sum);");
        for (int member = 0; member < 16; ++member)
            writeFile(directory.file("s/" + n + "-" + std::to_string(member) + ".c"), gbk(text));
    }
    const struct {
        const char* memory;
        int status;
        const char* message;  ///< on standard error
    } cases[] = {
        // The evidence fits; the index and the pairs' details do not.
        {"4", 2, "the index of 1920 submissions does not fit in the memory given: give more with --memory"},
        {"16", 1, ""},
    };
    // The process's base: the same run on one crowd's first three, as this
    // test process measures it (a child's peak counts what it was forked
    // from).
    const long base = runAudit({"similar", "t.c", "s/0-0.c", "s/0-1.c", "s/0-2.c"}, directory.path()).peakKilobytes;
    for (const auto& c : cases) {
        ToolResult result = runAudit({"similar", "t.c", "s", "--memory", c.memory, "-j", "2", "--json", "p.json"},
                                     directory.path());
        EXPECT_EQ(result.status, c.status) << c.memory << "\n" << result.errors;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << c.memory << "\n" << result.errors;
        EXPECT_EQ(fileExists(directory.file("p.json")), c.status == 1) << c.memory;
        if (checkPeak) {
            // A few MB for what is not counted: the template, the reports' text.
            EXPECT_LE(result.peakKilobytes, base + std::stol(c.memory) * 1024 + 3 * 1024)
                << "--memory " << c.memory << ": base " << base << " KB";
        }
    }
}

TEST(AuditSafety, SimilarKeepsToTheMemoryGiven) {
    if (windowsTool()) GTEST_SKIP() << "the memory of a process under Wine is Wine's";
    similarWithinMemory(!sanitized());
}

TEST(AuditSafety, SimilarPeakStaysWithinTheCap) {
    if (windowsTool() || sanitized()) GTEST_SKIP() << "the peak memory is the native, un-instrumented tool's";
    similarWithinMemory(true);
}

// The examinee's tool reads a long line in pieces of 998 bytes and finds
// violations in each; each violation shows its own piece, so the reports
// of a 300 KB line are of its size and the audit fits a small budget,
// where showing the whole line with each piece took hundreds of times its
// size. The pieces, shown, are the line again, no GBK character cut.
// Where checkPeak, the process's peak too (see auditWithinMemory).
void auditALongLine(bool checkPeak) {
    TemporaryDirectory directory;
    writeFile(directory.file("t.c"), gbk(kTemplateUtf8));
    std::string lineUtf8 = "        sum += i; /* ";  // an odd number of bytes before the characters
    for (int i = 0; i < 150000; ++i) lineUtf8 += "中";
    lineUtf8 += " */";
    const std::string answer = submission("        sum += i;", lineUtf8);
    ASSERT_GT(answer.size(), 300000u);
    writeFile(directory.file("long.c"), answer);
    ToolResult result = runAudit(
        {"submissions", "t.c", "long.c", "--memory", "64", "--json", "r.json", "--html", "rep"}, directory.path());
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_NE(result.output.find("limits  "), std::string::npos) << result.output;
    if (checkPeak) {
        EXPECT_LE(result.peakKilobytes, 64 * 1024);
    }

    const std::vector<Json> reports = jsonLines(readFile(directory.file("r.json")));
    ASSERT_EQ(reports.size(), 1u);
    const Json& violations = reports[0]["violations"];
    EXPECT_GT(violations.size(), 300u);  // one a piece at least
    std::string pieces;
    int lastLine = 0;
    for (const Json& violation : violations) {
        EXPECT_EQ(violation["source_line"], 8);
        EXPECT_FALSE(violation.contains("text_bytes")) << "a piece cut a character: " << violation["line"];
        if (violation["line"] == lastLine) continue;  // the same piece again
        lastLine = violation["line"];
        pieces += violation["text"].get<std::string>();
    }
    EXPECT_TRUE(pieces == lineUtf8) << pieces.size() << " bytes shown, " << lineUtf8.size() << " in the line";

    // Each report a few times the file at most: the pieces' text (one and
    // a half times its bytes, in UTF-8) once or twice, and the messages.
    std::error_code error;
    const uintmax_t json = std::filesystem::file_size(directory.file("r.json"), error);
    EXPECT_LT(json, 6 * answer.size());
    uintmax_t pages = 0;
    for (const auto& page : std::filesystem::directory_iterator(directory.file("rep/pages"), error)) {
        pages += page.file_size(error);
        // The view of the whole file shows the line whole, once.
        if (page.path().filename().string().find("-file") != std::string::npos) continue;
        EXPECT_NE(readFile(page.path().string()).find("a violation shows the piece it was found in"),
                  std::string::npos) << "the page says what it shows";
    }
    EXPECT_GT(pages, answer.size());  // the page shows the line
    EXPECT_LT(pages, 6 * answer.size());
}

TEST(AuditSafety, ALongLineCostsItsOwnSizeInReportsAndMemory) {
    auditALongLine(!windowsTool() && !sanitized());
}

TEST(AuditSafety, ALongLinesPeakStaysWithinTheCap) {
    if (windowsTool() || sanitized()) GTEST_SKIP() << "the peak memory is the native, un-instrumented tool's";
    auditALongLine(true);
}

TEST(AuditSafety, WhetherAFileFitsDoesNotDependOnTheNumberOfJobs) {
    TemporaryDirectory directory;
    writeFile(directory.file("t.c"), gbk(kTemplateUtf8));
    mkdir(directory.file("s").c_str(), 0755);
    // Files whose audits take from a few kilobytes to over 20 MB: some fit
    // a job's share of 16 MiB, some only the whole, some nothing.
    std::string many;
    for (int i = 0; i < 2000; ++i) many += "x = 1;\n";
    for (int i = 0; i < 9; ++i) {
        std::string text = gbk(kSourceUtf8);
        for (int k = 0; k < (i * i * i) / 2; ++k) text += many;
        writeFile(directory.file("s/" + std::to_string(i) + ".c"), text);
    }
    std::string reference;
    for (const char* jobs : {"1", "2", "4", "7"}) {
        ToolResult result = runAudit({"submissions", "t.c", "s", "--memory", "16", "-j", jobs}, directory.path());
        EXPECT_EQ(result.status, 1);
        if (reference.empty()) {
            reference = result.output;
            EXPECT_NE(reference.find("unreadable"), std::string::npos) << reference;
            EXPECT_NE(reference.find("limits"), std::string::npos) << reference;
        } else {
            EXPECT_EQ(result.output, reference) << "-j " << jobs;
        }
    }
}

TEST(AuditSafety, MemoryOrAThreadThatCannotBeHadEndsTheRunWithItsReportsRemoved) {
    if (windowsTool() || sanitized()) GTEST_SKIP() << "a cap on address space is for the native tool";
    Exam exam;
    for (int i = 0; i < 40; ++i)
        writeFile(exam.file("s/" + std::to_string(i) + ".c"), submission("    return 0;", "    return " + std::to_string(i) + ";"));
    const auto before = snapshot(exam.path());
    // Caps from too small for eight threads' stacks to room for all: each
    // run either ends as it would without a cap or fails with exit status
    // 2, a message, and no report or temporary file left; never an abort.
    int failed = 0;
    for (const char* command : {"submissions", "similar"}) {
        for (rlim_t megabytes : {12, 20, 25, 35, 45, 70, 400}) {
            ToolOptions options;
            options.addressSpaceLimit = megabytes << 20;
            ToolResult result = runAudit({command, "t.c", "s", "-j", "8", "--json", "new.json", "--html", "new"},
                                         exam.path(), options);
            const std::string name = std::string(command) + " under " + std::to_string(megabytes) + " MB";
            EXPECT_EQ(result.signal, 0) << name << "\n" << result.errors;
            if (result.status == 2) {
                ++failed;
                EXPECT_TRUE(result.errors.find("out of memory") != std::string::npos ||
                            result.errors.find("cannot start a thread") != std::string::npos)
                    << name << "\n" << result.errors;
                EXPECT_TRUE(snapshot(exam.path()) == before) << name << ": a report or temporary file was left";
            } else {
                EXPECT_TRUE(result.status == 0 || result.status == 1) << name << "\n" << result.errors;
                EXPECT_TRUE(fileExists(exam.file("new.json"))) << name;
                std::filesystem::remove(exam.file("new.json"));
                std::filesystem::remove_all(exam.file("new"));
            }
        }
    }
    EXPECT_GT(failed, 0) << "no cap made a run fail: the caps no longer reach the failure";
}

// ---------------------------------------------------------------------------
// What spreadsheets and terminals take for commands

TEST(AuditSafety, NamesThatASpreadsheetWouldRunAreDefused) {
    if (windowsTool()) GTEST_SKIP() << "these names are not all allowed on Windows";
    TemporaryDirectory directory;
    writeFile(directory.file("t.c"), gbk(kTemplateUtf8));
    // Given as a shell's * gives them: names in the folder itself.
    const struct {
        std::string name;
        std::string row;  // how its row begins
    } cases[] = {
        {"=HYPERLINK(1).c", "'=HYPERLINK(1).c,clean"},
        {"+1+1.c", "'+1+1.c,clean"},
        {"-2+3.c", "'-2+3.c,clean"},
        {"@SUM(1).c", "'@SUM(1).c,clean"},
        {"\tcmd.c", "'\tcmd.c,clean"},
        {"plain.c", "plain.c,clean"},
    };
    std::vector<std::string> arguments = {"submissions", "t.c", "--csv", "r.csv", "--json", "r.json", "--"};
    for (const auto& c : cases) {
        writeFile(directory.file(c.name), gbk(kTemplateUtf8));
        arguments.push_back(c.name);
    }
    ToolResult result = runAudit(arguments, directory.path());
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string csv = readFile(directory.file("r.csv"));
    const std::string json = readFile(directory.file("r.json"));
    for (const auto& c : cases) {
        EXPECT_NE(csv.find("\r\n" + c.row), std::string::npos) << c.name << "\n" << csv;
        EXPECT_NE(json.find("\"path\":" + Json(c.name).dump()), std::string::npos) << c.name << ": JSON keeps it";
    }
}

TEST(AuditSafety, ControlsFromSubmissionsReachNoTerminalThroughAPipeEither) {
    if (windowsTool()) GTEST_SKIP() << "these names are not all allowed on Windows";
    // Standard output and error are pipes here, as into `| tee log`, which
    // shows them on a terminal as they come.
    TemporaryDirectory directory;
    writeFile(directory.file("t.c"), gbk(kTemplateUtf8));
    mkdir(directory.file("s").c_str(), 0755);
    const struct {
        std::string name;   // in s/
        std::string shown;  // how its name reads in the output
    } names[] = {
        {"title\x1b]0;owned\x07.c", "title␛]0;owned␇.c"},  // OSC: sets the window title
        {"clear\x1b[2J.c", "clear␛[2J.c"},                   // CSI: clears the screen
        {"rtl\xe2\x80\xae" "c.txt.c", "rtl\\u202ec.txt.c"},  // right-to-left override
        {"c1\xc2\x9b" "2J.c", "c1\\u009b2J.c"},              // CSI as a C1 character
        {"raw\x9b" "2J.c", "raw\\x9b2J.c"},                   // a lone C1 byte, neither UTF-8 nor GBK
        {gbk("王芳") + ".c", "王芳.c"},                          // GBK from a zip: readable
    };
    for (const auto& n : names) writeFile(directory.file("s/" + n.name), gbk(kTemplateUtf8));
    // Hidden after a Ctrl-Z: a line that would set the title and clear.
    writeFile(directory.file("s/hidden.c"), gbk(kTemplateUtf8) + "\x1a" "\x1b]0;x\x07\x1b[2Jint x;\n");
    writeFile(directory.file("s/skip\x1b[2J.txt"), "notes");
    writeFile(directory.file("t\x1b[2J.c"), gbk(kTemplateUtf8));
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> shown;  // in standard output and error together
    } runs[] = {
        {"submissions", {"submissions", "t.c", "s"},
         {"s/title␛]0;owned␇.c\n", "s/clear␛[2J.c\n", "s/rtl\\u202ec.txt.c\n", "s/c1\\u009b2J.c\n",
          "s/raw\\x9b2J.c\n", "s/王芳.c\n", "hidden after a Ctrl-Z: ␛]0;x␇␛[2Jint x;\n",
          "answer-audit: skipped s/skip␛[2J.txt: "}},
        {"similar", {"similar", "t.c", "s"}, {"answer-audit: skipped s/skip␛[2J.txt: "}},
        {"template", {"template", "t\x1b[2J.c"}, {"template: t␛[2J.c\n"}},
        {"a template missing", {"template", "no\x1b]0;x\x07.c"}, {"cannot read the template no␛]0;x␇.c"}},
        {"an argument CLI11 quotes", {"template", "t.c", "extra\x1b[2J.c"}, {"extra␛[2J.c"}},
    };
    for (const auto& run : runs) {
        ToolResult result = runAudit(run.arguments, directory.path());
        const std::string all = result.output + result.errors;
        for (const std::string& raw : {std::string("\x1b"), std::string("\x07"), std::string("\xc2\x9b"),
                                       std::string("\xe2\x80\xae"), std::string("raw\x9b")})
            EXPECT_EQ(all.find(raw), std::string::npos) << run.name << ": raw bytes\n" << all;
        for (const std::string& shown : run.shown)
            EXPECT_NE(all.find(shown), std::string::npos) << run.name << ": no " << shown << "\n" << all;
    }
}

TEST(AuditSafety, ControlsInNamesNeverReachTheTerminal) {
    if (windowsTool()) GTEST_SKIP() << "a pseudo-terminal is for the native build";
    TemporaryDirectory directory;
    writeFile(directory.file("t.c"), gbk(kTemplateUtf8));
    mkdir(directory.file("s").c_str(), 0755);
    // CSI as C1 (C2 9B) and the right-to-left override (E2 80 AE).
    writeFile(directory.file("s/a\xc2\x9b" "2Jb.c"), gbk(kTemplateUtf8));
    writeFile(directory.file("s/x\xe2\x80\xae" "c.txt"), gbk(kTemplateUtf8));
    ToolOptions options;
    options.outputToTerminal = true;
    ToolResult result = runAudit({"submissions", "t.c", "s"}, directory.path(), options);
    for (const std::string& raw : {std::string("\xc2\x9b"), std::string("\xe2\x80\xae")}) {
        EXPECT_EQ(result.output.find(raw), std::string::npos) << result.output;
    }
    EXPECT_NE(result.output.find("s/a\\u009b2Jb.c"), std::string::npos) << result.output;
}

}  // namespace
