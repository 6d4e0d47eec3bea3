// answer-audit's verdicts where they could mislead: text hidden from the
// examinee's tool, files it does not audit, names in GBK, differences of
// encoding only, and the first finding of each submission in the CSV.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_audit_support.h"
#include "e2e_support.h"

namespace {

// End-to-end tests that build a GBK template and submissions in temporary directories, run the
// answer-audit tool through runAudit, and check its exit status, terminal output, standard error,
// JSON lines and CSV. Most submissions are made by splicing text into the template's own lines
// with submission(), or by appending to the GBK source. withNul joins two pieces around a NUL byte
// so that the second piece is hidden. auditOne is the shared path for single-file cases and
// expects exactly one JSON object. Tests that need POSIX links, pipes or raw byte file names skip
// them, or leave them out of the expected list, on a Windows build.
std::string withNul(const std::string& before, const std::string& after) {
    // The NUL is built as a one-character string because a "\0" literal would read as an empty C
    // string and add nothing.
    return before + std::string(1, '\0') + after;
}

// The audit of one submission, as JSON, with the template beside it.
Json auditOne(const std::string& bytes, ToolResult* run = nullptr) {
    // The directory is removed when the call returns, so the caller gets only the parsed object
    // and, through run, a copy of the whole result.
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    writeFile(directory.file("s.c"), bytes);
    // "--json -" sends one JSON object per line to standard output, which jsonLines splits and
    // parses.
    ToolResult result = runAudit({"submissions", "template.c", "s.c", "--json", "-"}, directory.path());
    if (run != nullptr) *run = result;
    std::vector<Json> objects = jsonLines(result.output);
    // One submission must give one object; anything else records a failure with both streams but
    // lets the caller go on.
    if (objects.size() != 1) ADD_FAILURE() << result.output << result.errors;
    // When nothing parsed, an empty Json is returned so the caller's checks fail rather than index
    // an empty vector.
    return objects.empty() ? Json() : objects[0];
}

// ---------------------------------------------------------------------------
// What the examinee's tool does not see

TEST(AuditVerdicts, TextHiddenFromTheExamineesToolIsHiddenAndShown) {
    // The tool's message carries this prefix in UTF-8, and only the prefix is passed through gbk
    // at the comparison below.
    const std::string with = "with the hidden bytes counted: ";
    const struct {
        const char* name;
        std::string bytes;
        const char* status;
        std::vector<std::string> hidden;            // "line by text"
        std::vector<std::string> hiddenViolations;  // messages
        // Number of difference blocks expected in the JSON. A NUL followed only by blanks still
        // hides that line's end, so it counts as one difference and the status is "changed". A
        // Ctrl-Z followed only by blanks leaves the file "clean". Hidden text outranks both
        // violations and differences: the fourth case keeps one difference yet has the status
        // "hidden".
        size_t differences;
    } cases[] = {
        {"a region line over its limit behind a NUL",
         submission("        sum += i;\n", withNul("        sum += i;", std::string(30, 'x') + "\n")),
         "hidden", {"8 nul " + std::string(30, 'x')},
         {with + tooLongMessage(8, 40, 41)}, 0},
        {"a helper after the end marker behind a Ctrl-Z",
         gbk(kSourceUtf8) + "\x1a" "int helper(void)\r\n{\r\n\r\n    return 2;\r\n}\r\n",
         "hidden", {"16 ctrl-z int helper(void)", "17 ctrl-z {", "19 ctrl-z     return 2;", "20 ctrl-z }"},
         {with + afterEndMessage(16), with + afterEndMessage(17), with + afterEndMessage(19),
          with + afterEndMessage(20)},
         0},
        {"fixed text hidden after a NUL at a line's start",
         submission("    return 0;\n", "    return 0;\n" + withNul("", "    return 1060;\n")), "hidden",
         {"14 nul     return 1060;"}, {}, 0},
        {"hidden text outranks violations and changes, which keep their columns",
         submission("    return 0;\n", "    return 1;\n" + withNul("", "x\n")) + "\x1a" "}",
         "hidden", {"14 nul x", "17 ctrl-z }"}, {with + afterEndMessage(17)}, 1},
        {"a Ctrl-Z then only blanks and line ends", gbk(kSourceUtf8) + "\x1a \r\n\t\n", "clean", {}, {}, 0},
        {"a NUL then only blanks, the line's end hidden",
         submission("    int i, sum = 0;\n", withNul("    int i, sum = 0;", " \t\n")), "changed", {}, {}, 1},
    };
    for (const auto& c : cases) {
        Json object = auditOne(c.bytes);
        EXPECT_EQ(object["status"], c.status) << c.name;
        std::vector<std::string> hidden, hiddenViolations;
        // Each hidden entry is flattened to "line by text" so that a mismatch shows the whole list
        // at once.
        for (const Json& line : object["hidden"])
            hidden.push_back(std::to_string(line["line"].get<int>()) + " " + line["by"].get<std::string>() +
                             " " + line["text"].get<std::string>());
        for (const Json& violation : object["hidden_violations"])
            hiddenViolations.push_back(gbk(violation["message"].get<std::string>()) + "\n");
        EXPECT_EQ(hidden, c.hidden) << c.name;
        std::vector<std::string> expectedViolations;
        for (const std::string& message : c.hiddenViolations) expectedViolations.push_back(gbk(message.substr(0, with.size())) + message.substr(with.size()));
        EXPECT_EQ(hiddenViolations, expectedViolations) << c.name;
        EXPECT_EQ(object["differences"].size(), c.differences) << c.name;
        // Violations caused only by hidden bytes go to hidden_violations, so no case has ordinary
        // violations.
        EXPECT_TRUE(object["violations"].empty()) << c.name;
    }
}

TEST(AuditVerdicts, HiddenTextIsShownAtTheTerminalWithItsBytesInJson) {
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    mkdir(directory.file("s").c_str(), 0755);
    std::string helper;
    // Eight declarations after the Ctrl-Z give a.c eight hidden lines. The terminal lists some of
    // them and counts the rest, while the JSON keeps all eight.
    for (int i = 0; i < 8; ++i) helper += "int f" + std::to_string(i) + ";\n";
    writeFile(directory.file("s/a.c"), gbk(kSourceUtf8) + "\x1a" + helper);
    std::string b = gbk(kSourceUtf8);
    // Inserted before the brace that precedes the end marker: a NUL, a byte 0xff, an escape
    // sequence and plain text.
    b.insert(b.find("}\n/* Program End"), withNul("", "\xff\x1b[2J ok\n"));
    writeFile(directory.file("s/b.c"), b);
    ToolResult result = runAudit({"submissions", "template.c", "s", "--json", "r.json"}, directory.path());
    // With both submissions hidden, the run exits with status 1.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find(platformLines(
                  "    line 16, hidden after a Ctrl-Z: int f0;\n    line 17, hidden after a Ctrl-Z: int f1;\n")),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("3 more hidden lines (the JSON and HTML reports show them all)"),
              std::string::npos)
        << result.output;
    // With --json written to a file, the summary line appears on standard output.
    EXPECT_NE(result.output.find("2 submissions: 2 hidden; 2 with flags; 2 to look at"), std::string::npos)
        << result.output;
    std::vector<Json> objects = jsonLines(readFile(directory.file("r.json")));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["hidden"].size(), 8u);
    const Json& hidden = objects[1]["hidden"][0];
    // The invalid byte appears as U+FFFD in text and the escape byte is kept. text_bytes gives the
    // raw bytes in hex: ff, 1b, then "[2J ok" as 5b 32 4a 20 6f 6b.
    EXPECT_EQ(hidden["text"], "\xEF\xBF\xBD\x1b[2J ok");
    EXPECT_EQ(hidden["text_bytes"], "ff1b5b324a206f6b");
}

// ---------------------------------------------------------------------------
// Files in the folders: every one audited or named

TEST(AuditVerdicts, EveryFileInTheFoldersIsAuditedOrNamedAsSkipped) {
    const bool linux = !windowsTool();
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    mkdir(directory.file("s").c_str(), 0755);
    // Every spelling of the extension, in any case, counts as a source file.
    for (const char* name : {"a.c", "b.cpp", "c.CC", "d.Cxx", "e.c++", "f.C"})
        writeFile(directory.file(std::string("s/") + name), gbk(kTemplateUtf8));
    writeFile(directory.file("s/notes.txt"), "my answer is in the other file\n");
    writeFile(directory.file("s/a.c.skip"), gbk(kTemplateUtf8));
    if (linux) {
        // A link to a system file and a named pipe: the link must not be followed and the pipe
        // must not be opened.
        symlink("/etc/passwd", directory.file("s/link.c").c_str());
        mkfifo(directory.file("s/pipe.c").c_str(), 0644);
    }
    ToolResult result = runAudit({"submissions", "template.c", "s", "--json", "-"}, directory.path());
    EXPECT_EQ(result.status, 1) << result.errors;
    // Skipped files get JSON objects too, with a reason. The expected list is in name order, so
    // objects come out sorted by path.
    std::vector<std::string> listed;
    for (const Json& object : jsonLines(result.output))
        listed.push_back(slashed(object["path"]) + " " + object["status"].get<std::string>() +
                         (object["reason"].is_null() ? "" : ": " + object["reason"].get<std::string>()));
    std::vector<std::string> expected = {
        "s/a.c clean", "s/a.c.skip skipped: a masked copy that answer-check leaves beside an answer",
        "s/b.cpp clean", "s/c.CC clean", "s/d.Cxx clean", "s/e.c++ clean", "s/f.C clean"};
    if (linux) {
        expected.push_back("s/link.c skipped: a symbolic link to /etc/passwd: links are not followed");
    }
    expected.push_back("s/notes.txt skipped: not a C or C++ source file (.c .cc .cpp .cxx .c++): give --glob to audit it");
    if (linux) expected.push_back("s/pipe.c skipped: not a plain file (a pipe, socket or device)");
    EXPECT_EQ(listed, expected);
    EXPECT_NE(slashed(result.errors).find("answer-audit: skipped s/notes.txt: not a C or C++ source file"),
              std::string::npos)
        << result.errors;
    // a.c.skip and notes.txt on every platform, plus the link and the pipe on Linux.
    const std::string skipped = linux ? "4 files skipped" : "2 files skipped";
    // Each template copy has three blank places, giving 18 over six files. With JSON on standard
    // output, the summary goes to standard error.
    EXPECT_NE(result.errors.find("6 submissions: 6 clean; 0 with flags; 0 to look at; 18 blank places in 6 submissions; " + skipped),
              std::string::npos)
        << result.errors;

    // Several patterns: a file matching any counts.
    result = runAudit({"submissions", "template.c", "s", "--glob", "*.txt", "--glob", "a.*"}, directory.path());
    // *.txt admits notes.txt and a.* admits a.c. a.c.skip matches a.* but is not among the 2.
    // b.cpp is skipped because no pattern matches its name.
    EXPECT_NE(result.output.find("2 submissions"), std::string::npos) << result.output;
    EXPECT_NE(slashed(result.errors).find("skipped s/b.cpp: its name matches no --glob pattern"),
              std::string::npos)
        << result.errors;
}

TEST(AuditVerdicts, ALinkGivenDirectlyIsNotFollowed) {
    if (windowsTool()) GTEST_SKIP() << "symbolic links are made here the POSIX way";
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    writeFile(directory.file("a.c"), gbk(kTemplateUtf8));
    symlink("/etc/passwd", directory.file("x.c").c_str());
    mkdir(directory.file("folder").c_str(), 0755);
    // Both a link to a file and a link to a directory are given as arguments rather than found in
    // a folder.
    symlink("folder", directory.file("folder-link").c_str());
    ToolResult result = runAudit({"submissions", "template.c", "a.c", "x.c", "folder-link/", "--json", "-"},
                                 directory.path());
    std::vector<Json> objects = jsonLines(result.output);
    // Three objects in path order: a.c, folder-link/ and x.c, whatever order the arguments came
    // in.
    ASSERT_EQ(objects.size(), 3u) << result.output;
    EXPECT_EQ(objects[1]["path"], "folder-link/");
    EXPECT_EQ(objects[1]["reason"], "a symbolic link to folder: links are not followed");
    EXPECT_EQ(objects[2]["path"], "x.c");
    EXPECT_EQ(objects[2]["status"], "skipped");
    // Lines of /etc/passwd begin with a user name and a colon, so "root:" in the output would mean
    // the target had been read.
    EXPECT_EQ(result.output.find("root:"), std::string::npos) << "the link's target was read";
    EXPECT_EQ(result.status, 1);
}

// ---------------------------------------------------------------------------
// Names and encodings

TEST(AuditVerdicts, AGbkFileNameIsShownDecodedEverywhere) {
    if (windowsTool()) GTEST_SKIP() << "a Windows build gets names from the system in its own code page";
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    mkdir(directory.file("s").c_str(), 0755);
    // The name is written as raw GBK bytes, which are not valid UTF-8.
    const std::string name = gbk("王芳") + ".c";  // as a zip made on Chinese Windows names it
    writeFile(directory.file("s/" + name), submission("    return 0;", "    return 1;"));
    ToolResult result = runAudit({"submissions", "template.c", "s", "--json", "r.json", "--csv", "r.csv"},
                                 directory.path());
    EXPECT_NE(result.output.find("s/王芳.c\n"), std::string::npos) << result.output;
    std::vector<Json> objects = jsonLines(readFile(directory.file("r.json")));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["path"], "s/王芳.c");
    // "732f" is "s/" and "2e63" is ".c"; between them are the name's GBK bytes, two per character.
    EXPECT_EQ(objects[0]["path_bytes"], "732f" + std::string("cdf5b7bc") + "2e63");
    // The CSV row starts after the header's CRLF and also carries the decoded UTF-8 name.
    EXPECT_NE(readFile(directory.file("r.csv")).find("\r\ns/王芳.c,changed,"), std::string::npos);
}

TEST(AuditVerdicts, DifferencesOfEncodingOnlyAreMarked) {
    // kTemplateUtf8 is written without gbk, so the text is the template's but its bytes differ
    // from the GBK template.
    const std::string utf8 = kTemplateUtf8;
    const struct {
        const char* name;
        std::string bytes;
        bool allEncodingOnly;
        size_t encodingOnlyBlocks;
        std::string terminalNote;
    } cases[] = {
        {"re-saved as UTF-8", utf8, true, 0, "(encoding only)"},
        {"re-saved as UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8, true, 0, "(encoding only)"},
        {"re-saved as UTF-8, and fixed text changed",
         [&] {
             std::string t = utf8;
             // 9 is the length of "return 0;".
             t.replace(t.find("return 0;"), 9, "return 1;");
             return t;
         }(),
         false, 1, "(1 encoding only)"},
        {"GBK, fixed text changed", submission("    return 0;", "    return 1;"), false, 0, ""},
    };
    for (const auto& c : cases) {
        ToolResult run;
        Json object = auditOne(c.bytes, &run);
        EXPECT_EQ(object["status"], "changed") << c.name;
        size_t encodingOnly = 0;
        // Each bool adds 0 or 1, counting the blocks marked encoding_only.
        for (const Json& block : object["differences"]) encodingOnly += block["encoding_only"].get<bool>();
        // When every block is encoding only, the expected block count is unused, which is why
        // those cases give 0.
        if (c.allEncodingOnly) {
            EXPECT_EQ(encodingOnly, object["differences"].size()) << c.name;
        } else {
            EXPECT_EQ(encodingOnly, c.encodingOnlyBlocks) << c.name;
            // At least one block must be a real change of text.
            EXPECT_GT(object["differences"].size(), encodingOnly) << c.name;
        }
        TemporaryDirectory directory;
        writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
        writeFile(directory.file("s.c"), c.bytes);
        // A second run without --json checks what the terminal says about encoding.
        ToolResult terminal = runAudit({"submissions", "template.c", "s.c"}, directory.path());
        if (c.terminalNote.empty())
            EXPECT_EQ(terminal.output.find("encoding only"), std::string::npos) << c.name;
        else
            EXPECT_NE(terminal.output.find(c.terminalNote + "  "), std::string::npos) << c.name << terminal.output;
    }
}

// ---------------------------------------------------------------------------
// The CSV: its first finding of each, readable by a spreadsheet

TEST(AuditVerdicts, TheCsvNamesEachSubmissionsFirstFinding) {
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    mkdir(directory.file("s").c_str(), 0755);
    const struct {
        const char* name;
        std::string bytes;
        std::string firstFinding;
    } cases[] = {
        {"1-clean.c", gbk(kSourceUtf8), ""},
        {"2-limits.c", submission("        sum += i;\n", "        sum += i;\n        i = i;\n        i = i;\n"),
         "第 10 行出错，行数超限(此部分最多添加3行，但目前已达4行)，请检查！"},
        {"3-changed.c", submission("    return 0;", "    return 1;"),
         "line 13: \"    return 1;\" where the template's line 14 is \"    return 0;\""},
        {"4-added.c", submission("    return 0;\n", "    return 0;\n    exit(0);\n"),
         "line 14: \"    exit(0);\" added"},
        {"5-hidden.c", submission("    return 0;\n", "    return 0;\n" + withNul("", "cheat();\n")),
         "line 14, hidden after a NUL: cheat();"},
        {"6-structure.c", submission("lines<=3", "lines<=30"),
         "line 6: \"/* User Code Begin(Limit: lines<=30, lineLen<=40) */\" where the template's line 6 is "
         "\"/* User Code Begin(Limit: lines<=3, lineLen<=40) */\""},
        {"7-utf8.c", kTemplateUtf8,
         "line 1: \"/* 考试题目：计算 1 到 10 的和 */\" where the template's line 1 is \"/* 考试题目：计算 1 到 10 的和 */\" "
         "(encoding only: the same text in UTF-8)"},
    };
    for (const auto& c : cases) writeFile(directory.file(std::string("s/") + c.name), c.bytes);
    ToolResult result = runAudit({"submissions", "template.c", "s", "--csv", "r.csv"}, directory.path());
    std::string csv = readFile(directory.file("r.csv"));
    // The CSV begins with a UTF-8 byte-order mark so that a spreadsheet reads it as UTF-8.
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF") << "a byte-order mark for spreadsheets";
    std::vector<std::string> rows;
    // Rows are split on CRLF, the CSV's line end.
    for (size_t start = 0; start < csv.size();) {
        size_t end = csv.find("\r\n", start);
        rows.push_back(csv.substr(start, end - start));
        start = end + 2;
    }
    // A header plus seven rows. Rows come in file name order, so the numeric prefixes line up with
    // cases[i].
    ASSERT_EQ(rows.size(), 8u) << csv;
    EXPECT_EQ(rows[0], "\xEF\xBB\xBFpath,status,reason,violations,changed_blocks,structure_findings,flags,"
                       "encoding_only_blocks,first_finding,blank_places");
    for (size_t i = 0; i < 7; ++i) {
        std::string cell = cases[i].firstFinding;
        // CSV quoting: a cell holding a comma or a quote is wrapped in quotes, with each quote
        // doubled. For example, the changed line's finding ends with "    return 0;" and is
        // written with "" on each side of that text.
        if (cell.find_first_of(",\"") != std::string::npos) {
            std::string quoted = "\"";
            for (char ch : cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            cell = quoted + "\"";
        }
        // The first finding is followed by the count of blank places.
        const std::string& whole = rows[i + 1];
        size_t lastComma = whole.rfind(',');
        ASSERT_NE(lastComma, std::string::npos) << whole;
        // Only digits may follow the last comma, which is the blank_places count.
        EXPECT_EQ(whole.find_first_not_of("0123456789", lastComma + 1), std::string::npos) << whole;
        std::string row = whole.substr(0, lastComma);
        // Only the row's end is compared, since the earlier columns vary. For the clean file the
        // cell is empty and the row must end in an empty first_finding. std::min keeps substr in
        // range when the row is shorter than the cell.
        EXPECT_EQ(row.substr(row.size() - std::min(row.size(), cell.size())), cell) << cases[i].name << "\n" << whole;
    }
}

}  // namespace
