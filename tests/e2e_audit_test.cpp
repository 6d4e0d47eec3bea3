// The staff's tool, answer-audit, run as staff run it: whole outputs of its
// template check, its distributable template against the examinee's
// tool's own masked copy, each submission's findings against what the
// examinee's tool reports for it, bad input, and reports that do not
// depend on the number of jobs.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e_audit_support.h"
#include "e2e_support.h"
#include "model/random_submission.h"
#include "model/violation_messages.h"
#include "tool_process.h"

namespace {

// ---------------------------------------------------------------------------
// answer-audit template

TEST(AuditTemplate, ListsChecksAndWritesTheDistributableTemplate) {
    TemporaryDirectory directory;
    writeFile(directory.file("source.c"), gbk(kSourceUtf8));
    ToolResult result = runAudit({"template", "source.c", "-o", "template.c"}, directory.path());
    EXPECT_EQ(result.output,
              platformLines("template: source.c\n"
              "marked places:\n"
              "  line 6: region, lines<=3, lineLen<=40 (End at line 9)\n"
              "  line 10: line slot, length<=32 (slot line 11)\n"
              "  line 12: inline slot, length<=32\n"
              "  line 15: end marker\n"
              "problems: none\n"
              "reference code: within its limits\n"
              "distributable form: the file is not in it; it differs (3):\n"
              "  line 6: the region holds reference code, 2 lines (the examinee's tool counts 2 of "
              "them); its distributable form holds 3 empty lines in their place, as many as the "
              "region's line limit (lines<=3)\n"
              "  line 11: the slot line holds code, not the placeholder\n"
              "  line 12: the inline slot holds code, not the placeholder\n"
              "output: GBK, as the source; LF line ends, as in the source\n"
              "wrote the distributable template to template.c\n"
              "sound\n"));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
    // The written template must equal kTemplateUtf8 byte for byte. The region's two lines of code
    // become three empty lines because its limit is lines<=3, and both slot lines get the
    // placeholder.
    EXPECT_EQ(readFile(directory.file("template.c")), gbk(kTemplateUtf8));

    // The template so made is in its distributable form.
    result = runAudit({"template", "template.c"}, directory.path());
    // Only this one line of the second report is checked, so the rest of that report may change
    // without failing here.
    EXPECT_NE(result.output.find(platformLines("distributable form: the file is in it already\n")),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.status, 0);
}

TEST(AuditTemplate, TheDistributableTemplateIsTheMaskedCopyOfASourceThatKeepsItsLimits) {
    TemporaryDirectory directory;
    // With the line ends the examinee's tool writes on its platform, which
    // the template keeps.
    writeFile(directory.file("source.c"), platformLines(gbk(kSourceUtf8)));
    // The source was written with platformLines, so it has the platform's line ends. The template
    // is expected to keep them, and the comparison with the masked copy is byte for byte.
    ASSERT_EQ(runAudit({"template", "source.c", "-o", "template.c"}, directory.path()).status, 0);
    // The examinee's tool on the source as its own answer: its masked copy
    // stands while it waits at the closing prompt.
    ToolProcess check({"source.c", "source.c"}, directory.path());
    ASSERT_TRUE(check.waitForOutput(platformLines(closingPrompt())));
    // The masked copy is read before the prompt is answered, because it is only certain to be
    // there while the tool waits.
    const std::string masked = readFile(directory.file("source.c.skip"));
    // The newline answers the closing prompt, and closing input lets the tool exit so that
    // finish() can collect its status.
    check.write("\n");
    check.closeInput();
    EXPECT_EQ(check.finish().status, 0);
    EXPECT_EQ(readFile(directory.file("template.c")), masked);
}

TEST(AuditTemplate, ProblemsGiveStatusOneAndAreListed) {
    TemporaryDirectory directory;
    writeFile(directory.file("t.c"),
              gbk("int main(void)\n{\n/* User Code Begn(Limit: lines<=3, lineLen<=40) */\n"
                  "/* User Code End */\n    /* userCode(<5字符) */\n    toolong();\n}\n"));
    // t.c has "Begn" instead of "Begin", no end marker, and a slot line longer than its limit of
    // 5.
    ToolResult result = runAudit({"template", "t.c"}, directory.path());
    // The final "4 problems" is the three listed problems plus the one break of the reference
    // code. The warning is not counted.
    EXPECT_EQ(result.output,
              platformLines("template: t.c\n"
              "marked places:\n"
              "  line 5: line slot, length<=5 (slot line 6)\n"
              "problems (3):\n"
              "  file: no end marker (/* Program End */)\n"
              "  line 3: looks like the marker \"/* User Code Begin\" but is not one: markers are "
              "matched exactly, letter case and blanks included; as a marker it reads \"/* User Code "
              "Begin(Limit: lines<=3, lineLen<=40) */\"\n"
              "  line 4: an End without a Begin\n"
              "warnings, no problems (1):\n"
              "  line 6: an examinee who leaves this slot as it is will see a violation: the "
              "placeholder and its line end count 31, over the limit of 5. A slot left blank then "
              "counts as a violation, which may be what you intend (a slot that must be filled in); "
              "if not, a limit of 31 or more lets the placeholder through\n"
              "reference code breaks its limits (1):\n"
              "  第 6 行出错，行长超限(最长5个字符，但当前行却为11个字符)，请检查！\n"
              "distributable form: the file is not in it; it differs (1):\n"
              "  line 6: the slot line holds code, not the placeholder\n"
              "4 problems\n"));
    // Any problem, or any break of the reference code, gives status 1 rather than 0.
    EXPECT_EQ(result.status, 1);
}

// The names in a folder, dot files too, sorted; but for the stand-in FC
// the tests put beside the Windows build's runs.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened yields an empty list instead of failing, so the comparison
    // that uses the list reports the mismatch.
    if (DIR* directory = opendir(folder.c_str())) {
        while (dirent* entry = readdir(directory)) {
            std::string name = entry->d_name;
            // FC.bat is dropped only when the Windows tool is in use. On the native build a file
            // by that name would still be listed.
            if (name != "." && name != ".." && !(windowsTool() && name == "FC.bat"))
                names.push_back(name);
        }
        closedir(directory);
    }
    // readdir gives no particular order, so the names are sorted to compare against a fixed
    // vector.
    std::sort(names.begin(), names.end());
    return names;
}

// kSourceUtf8 with one piece replaced, in UTF-8.
std::string sourceWith(const std::string& from, const std::string& to) {
    // The text stays UTF-8, unlike submission(). Each caller chooses whether to pass it through
    // gbk(), which lets the UTF-8 cases reuse it.
    std::string text = kSourceUtf8;
    size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no " + from);
    return text.replace(at, from.size(), to);
}

// This applies the same edit to the template as sourceWith applies to the source, so a case's
// expected output follows the change it makes to the source.
std::string templateWith(const std::string& from, const std::string& to) {
    std::string text = kTemplateUtf8;
    size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no " + from);
    return text.replace(at, from.size(), to);
}

// A teacher makes the template with -o, making the usual mistakes one at a
// time: what the report says, the status, and what is written, if
// anything. An earlier template at the destination stays as it was where
// nothing is written, and nothing is left beside it.
TEST(AuditTemplate, WritesTheTemplateOnlyWhereNothingInItWouldFailExaminees) {
    // This is a line of exam wording that contains "userCode" without being a marker. It is added
    // to the header to show that such a line is neither a problem nor a warning.
    const std::string kRule = "userCode 注释标记处编写代码，其它内容一律不得修改。";
    const std::string kNoEnd = "/* Program End */\n";
    const std::string kHeader = "/* 考试题目：计算 1 到 10 的和 */\n";
    const std::string kSlot = "    /* userCode(<32字符) */\n";
    // Twelve lines with CR LF, three with LF.
    std::string mixed = gbk(kSourceUtf8);
    size_t twelfth = 0;
    for (int i = 0; i < 12; ++i) twelfth = mixed.find('\n', twelfth) + 1;
    mixed = withCrLf(mixed.substr(0, twelfth)) + mixed.substr(twelfth);
    // In the over-limit case, status is 1 while the report says "problems: none". A break in the
    // reference code sets the status but does not stop writing, because the template masks that
    // code anyway.
    const struct {
        const char* name;
        std::string source;  // its bytes
        std::vector<std::string> options;
        int status;
        std::vector<std::string> said;  // lines of the report, in order
        std::string written;  // the template's bytes; empty: nothing written
    } cases[] = {
        {"GBK with CR LF, as a Windows editor saves it", withCrLf(gbk(kSourceUtf8)), {}, 0,
         {"problems: none", "output: GBK, as the source; CR LF line ends, as in the source",
          "wrote the distributable template to template.c", "sound"},
         withCrLf(gbk(kTemplateUtf8))},
        {"CR LF asked for", gbk(kSourceUtf8), {"--line-ends", "crlf"}, 0,
         {"output: GBK, as the source; CR LF line ends, as --line-ends asks"},
         withCrLf(gbk(kTemplateUtf8))},
        {"LF asked for", withCrLf(gbk(kSourceUtf8)), {"--line-ends", "lf"}, 0,
         {"output: GBK, as the source; LF line ends, as --line-ends asks"}, gbk(kTemplateUtf8)},
        {"mixed line ends: the more frequent, and said", mixed, {}, 0,
         {"output: GBK, as the source; CR LF line ends, the source's more frequent (it mixes 12 "
          "CR LF and 3 LF); --line-ends chooses"},
         withCrLf(gbk(kTemplateUtf8))},
        {"UTF-8 made GBK", kSourceUtf8, {}, 0,
         {"problems: none",
          "output: converted from UTF-8 to GBK, as every character has a GBK form; LF line ends, "
          "as in the source",
          "wrote the distributable template to template.c", "sound"},
         gbk(kTemplateUtf8)},
        {"UTF-8 with a character GBK does not have", "/* 😀 */\n" + kSourceUtf8, {}, 1,
         {"  line 1: the character 😀 (U+1F600) has no GBK form: the template cannot be written in GBK",
          "not written: template.c would be GBK, and characters in the source have no GBK form (above)"},
         ""},
        {"no end marker", sourceWith(kNoEnd, ""), {}, 1,
         {"  file: no end marker (/* Program End */)",
          "not written: 1 problem would remain in template.c; fix it, or give --force to write it "
          "all the same",
          "1 problem"},
         ""},
        {"no end marker, written all the same", gbk(sourceWith(kNoEnd, "")), {"--force"}, 1,
         {"  file: no end marker (/* Program End */)",
          "wrote the distributable template to template.c all the same (--force): 1 problem "
          "remains in it, and examinees' checks may fail"},
         gbk(templateWith(kNoEnd, ""))},
        {"a Begin without its End", gbk(sourceWith("/* User Code End */\n", "")), {}, 1,
         {"  line 6: the region begun here has no End before the end marker",
          "not written: 1 problem would remain in template.c; fix it, or give --force to write it "
          "all the same"},
         ""},
        {"instructions that mention userCode", gbk(sourceWith(kHeader, kHeader + kRule + "\n")), {}, 0,
         {"problems: none", "wrote the distributable template to template.c"},
         gbk(templateWith(kHeader, kHeader + kRule + "\n"))},
        {"a line that may be meant as a marker", gbk(sourceWith(kHeader, kHeader + "/* user code below */\n")),
         {}, 0,
         {"problems: none", "warnings, no problems (1):",
          "  line 2: may be meant as the marker \"/* userCode\": markers are matched exactly, letter "
          "case and blanks included, and the examinee's tool takes this line for fixed text",
          "wrote the distributable template to template.c", "sound"},
         gbk(templateWith(kHeader, kHeader + "/* user code below */\n"))},
        {"a slot marker in another letter case", gbk(sourceWith(kSlot, "    /* UserCode(<32字符) */\n")),
         {}, 1,
         {"  line 10: looks like the marker \"/* userCode\" but is not one: markers are matched "
          "exactly, letter case and blanks included; as a marker it reads \"/* userCode(<32字符) */\"",
          "not written: 1 problem would remain in template.c; fix it, or give --force to write it "
          "all the same"},
         ""},
        {"a slot clause with <=", gbk(sourceWith(kSlot, "    /* userCode(<=32字符) */\n")), {}, 1,
         {"  line 10: the limit clause does not read completely: the examinee's tool expects a "
          "number where it finds \"=32字符) */\" (a clause reads (<40字符)), so the place is a "
          "slot without a limit"},
         ""},
        {"a slot marker just before the end marker",
         gbk(sourceWith("}\n/* Program End */\n", "}\n" + kSlot + "/* Program End */\n")), {}, 1,
         {"  line 15: a slot marker on the line just before the end marker: the examinee's tool "
          "takes the end marker's line 16 for this slot's line, so it is no end marker; put the "
          "slot's line between them"},
         ""},
        {"reference code over its limit: the template holds none of it",
         gbk(sourceWith("        sum += i;\n", "        sum = sum + i + 0 * 1234567890 * 1234567890;\n")),
         {}, 1,
         {"problems: none", "reference code breaks its limits (1):",
          "wrote the distributable template to template.c", "1 problem"},
         gbk(kTemplateUtf8)},
        {"a slot the untouched template fails", gbk(sourceWith(kSlot, "    /* userCode(<30字符) */\n")),
         {}, 0,
         {"warnings, no problems (1):",
          "  line 11: an examinee who leaves this slot as it is will see a violation: the "
          "placeholder and its line end count 31, over the limit of 30. A slot left blank then "
          "counts as a violation, which may be what you intend (a slot that must be filled in); "
          "if not, a limit of 31 or more lets the placeholder through",
          "wrote the distributable template to template.c", "sound"},
         gbk(templateWith(kSlot, "    /* userCode(<30字符) */\n"))},
    };
    for (const auto& c : cases) {
        TemporaryDirectory directory;
        writeFile(directory.file("source.c"), c.source);
        // The earlier template at the destination shows whether a refused run left the file alone
        // or overwrote it.
        const std::string earlier = "an earlier template\n";
        writeFile(directory.file("template.c"), earlier);
        std::vector<std::string> arguments = {"template", "source.c", "-o", "template.c"};
        // Options from the case go after -o, so every case shares the same leading arguments.
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ToolResult result = runAudit(arguments, directory.path());
        EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.output << result.errors;
        // The expected lines are searched in order. Each one must be found after the previous
        // match, so a line in the wrong place fails the test even if it appears somewhere.
        size_t from = 0;
        for (const std::string& line : c.said) {
            // platformLines turns the expected "\n" into the build's line end before the search.
            size_t at = result.output.find(platformLines(line + "\n"), from);
            EXPECT_NE(at, std::string::npos) << c.name << ": no \"" << line << "\" in its place in\n"
                                             << result.output;
            // The search restarts after a found line. A line that is missing does not move the
            // start, so the next line is still searched from the last good place.
            if (at != std::string::npos) from = at + line.size();
        }
        // An empty `written` means the tool must not touch template.c, so the earlier bytes are
        // still expected there.
        EXPECT_EQ(readFile(directory.file("template.c")), c.written.empty() ? earlier : c.written)
            << c.name;
        // Exactly these two names must remain, so no temporary or partial file may be left beside
        // template.c.
        EXPECT_EQ(namesIn(directory.path()), (std::vector<std::string>{"source.c", "template.c"}))
            << c.name;
    }
}

// A slot the report warns of: the examinee's tool, given the untouched
// template as the answer, shows the violation the warning foretold.
TEST(AuditTemplate, TheWarnedSlotIsWhatTheExamineesToolThenShows) {
    TemporaryDirectory directory;
    // The slot's limit is lowered to 30, below the placeholder line's count of 31.
    writeFile(directory.file("source.c"),
              platformLines(gbk(sourceWith("    /* userCode(<32字符) */\n", "    /* userCode(<30字符) */\n"))));
    ToolResult audit = runAudit({"template", "source.c", "-o", "template.c"}, directory.path());
    ASSERT_EQ(audit.status, 0) << audit.output;
    ASSERT_NE(audit.output.find("line 11: an examinee who leaves this slot as it is will see a violation"),
              std::string::npos);
    // The untouched template is given as both the template and the answer, as an examinee would
    // have it before writing anything.
    ToolProcess check({"template.c", "template.c"}, directory.path());
    ASSERT_TRUE(check.waitForOutput(platformLines(closingPrompt())));
    check.write("\n");
    check.closeInput();
    ToolResult shown = check.finish();
    // The template's slot line is line 12: its region holds three empty
    // lines where the source has two of code.
    EXPECT_NE(shown.output.find(platformLines(tooLongMessage(12, 30, 31))), std::string::npos)
        << shown.output;
}

// Text from the template in the report (what a clause has where it does
// not read, a character without a GBK form) cannot steer a terminal.
TEST(AuditTemplate, AtATerminalNothingFromTheTemplateSteersIt) {
    // Skipped on Windows, where there is no pseudo-terminal.
    if (windowsTool()) GTEST_SKIP() << "a pseudo-terminal is for the native build";
    TemporaryDirectory directory;
    writeFile(directory.file("t.c"),
              gbk(sourceWith("    /* userCode(<32字符) */\n", "    /* userCode(<\x1b[2J8字符) */\n")));
    ToolOptions options;
    // Output goes to a pseudo-terminal, which is where the tool must not pass control bytes
    // through.
    options.outputToTerminal = true;
    ToolResult result = runAudit({"template", "t.c"}, directory.path(), options);
    // The escape byte must be shown as the visible symbol ␛, with the rest of the clause text
    // kept.
    EXPECT_NE(result.output.find("where it finds \"␛[2J8字符) */\""), std::string::npos) << result.output;
    // No raw escape byte may appear anywhere in the output.
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
    // The unreadable clause is a problem, so the status is 1.
    EXPECT_EQ(result.status, 1);
}

TEST(AuditTemplate, UsageAndUnreadableFilesGiveStatusTwo) {
    TemporaryDirectory directory;
    writeFile(directory.file("t.c"), gbk(kTemplateUtf8));
    // A hard link is a second name for the same file. Writing -o to it must be refused just like
    // writing to t.c itself.
    ASSERT_EQ(link(directory.file("t.c").c_str(), directory.file("hard-link.c").c_str()), 0);
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"template", "missing.c"}, "answer-audit: cannot read the template missing.c"},
        {{"template"}, "SOURCE is required"},
        {{"template", "t.c", "-o", "t.c"}, "answer-audit: cannot create t.c"},
        {{"template", "t.c", "-o", "."}, "answer-audit: cannot create ."},
        {{"template", "t.c", "-o", "./t.c"}, "answer-audit: cannot create ./t.c: it is the template source itself"},
        {{"template", "t.c", "-o", "hard-link.c"}, "answer-audit: cannot create hard-link.c: it is the template source itself"},
        {{"template", "t.c", "-o", "-"}, "answer-audit: cannot write the template to standard output"},
        {{"template", "t.c", "--force"}, "--force requires"},
        {{"template", "t.c", "-o", "x.c", "--line-ends", "cr"}, "--line-ends"},
        {{"no-such-command"}, "A subcommand is required"},
        {{}, "A subcommand is required"},
        {{"submissions", "t.c"}, "PATH is required"},
        {{"submissions", "t.c", ".", "-j", "0"}, "-j"},
    };
    for (const auto& c : cases) {
        ToolResult result = runAudit(c.arguments, directory.path());
        std::string words;
        // The arguments are joined with spaces only to label a failing case.
        for (const std::string& argument : c.arguments) words += argument + " ";
        EXPECT_EQ(result.status, 2) << words;
        // Only a fragment of standard error is checked for each case.
        EXPECT_NE(result.errors.find(c.error), std::string::npos) << words << "\n" << result.errors;
    }
    // None of the -o attempts in the table may have overwritten the source.
    EXPECT_EQ(readFile(directory.file("t.c")), gbk(kTemplateUtf8)) << "-o over the source";
    // An invalid --line-ends must be refused before the output is created.
    EXPECT_FALSE(fileExists(directory.file("x.c")));
    for (const char* level : {"--version", "template --version", "submissions --version"}) {
        std::vector<std::string> arguments;
        std::string word;
        // The level string is split on single spaces. Each word is pushed at a space or at the
        // terminating NUL, and the loop stops after the NUL.
        for (const char* c = level;; ++c) {
            if (*c == ' ' || *c == '\0') {
                arguments.push_back(word);
                word.clear();
                if (*c == '\0') break;
            } else {
                word += *c;
            }
        }
        ToolResult result = runAudit(arguments, directory.path());
        // "answer-audit " is 13 characters, so the output must begin with the program name and a
        // space.
        EXPECT_EQ(result.output.substr(0, 13), "answer-audit ") << level << "\n" << result.errors;
        // The signal is printed so a crash can be told apart from a wrong status.
        EXPECT_EQ(result.status, 0) << level << " (signal " << result.signal << ")\n" << result.errors;
    }
}

// ---------------------------------------------------------------------------
// answer-audit submissions: one submission of each kind, checked against
// the examinee's tool

struct SubmissionCase {
    const char* name;
    std::string bytes;
    // This is the status string expected in the JSON object. The flags that follow are the
    // expected flag names, in order.
    const char* status;
    std::vector<std::string> flags;
};

std::vector<SubmissionCase> submissionCases() {
    // The strings built with explicit lengths 25 and 17 keep the NUL and the bytes after it, which
    // a plain literal would cut short. For example, "    return 0; \0 hidden();" is 13 + 1 + 1 +
    // 10 = 25 characters.
    return {
        {"clean", submission("        sum += i;\n", "        sum = sum + i;\n"), "clean", {}},
        {"limits", submission("        sum += i;\n", "        sum += i;\n        i = i;\n        i = i;\n"),
         "limits", {}},
        {"changed", submission("    return 0;", "    return 1;"), "changed", {}},
        {"limits-and-changed",
         gbk([] {
             std::string t = kSourceUtf8;
             // "    return 0;" is 13 characters, so fixed text changes.
             t.replace(t.find("    return 0;"), 13, "    return 1;");
             // "sum = sum * 1;" is 14 characters. Lengthening it puts the inline slot over its
             // limit, so this one submission both breaks limits and changes fixed text.
             t.replace(t.find("sum = sum * 1;"), 14, "sum = sum * 1 + 0 * 1234567890 + 0;");
             return t;
         }()),
         "limits-and-changed", {}},
        {"tampered limit", submission("lines<=3", "lines<=30"), "changed", {}},
        // The NUL ends the line's content, newline included: the line joins
        // the next in the masked copy, and the change shows.
        {"nul", submission("    return 0;", std::string("    return 0; \0 hidden();", 25)), "hidden",
         {"nul"}},
        {"ctrl-z", gbk(kSourceUtf8) + "\x1a" "extra();\n", "hidden", {"ctrl-z"}},
        {"a lone Ctrl-Z at the end, as old editors save", gbk(kSourceUtf8) + "\x1a", "clean", {}},
        {"blanks after a NUL", submission("    return 0;", std::string("    return 0;\0  \t", 17)),
         "changed", {"nul"}},
        {"long line", submission("    int i, sum = 0;", "    int i, sum = 0; /*" + std::string(1000, 'x') + "*/"),
         "changed", {"long-line"}},
        {"invalid gbk", "/* \xff" + gbk(kSourceUtf8).substr(3), "changed", {"invalid-gbk"}},
        {"utf-8", kSourceUtf8, "changed", {"utf8"}},
        {"byte-order mark", "\xEF\xBB\xBF" + gbk(kSourceUtf8), "changed", {"bom"}},
        {"mixed line ends",
         [] {
             std::string t = gbk(kSourceUtf8);
             // Only the first line end becomes CR LF. The file mixes line ends but its content is
             // unchanged, so it is expected to be clean with one flag.
             t.replace(t.find("\n"), 1, "\r\n");
             return t;
         }(),
         "clean", {"mixed-line-ends"}},
        {"empty", "", "changed", {"empty"}},
    };
}

// The violation lines the examinee's tool prints for the file, and whether
// its comparison found differences (when it made one).
struct CheckedByTool {
    std::vector<std::string> violations;
    // compared stays false when the examinee's tool printed no comparison section, and different
    // is then not meaningful.
    bool compared = false;
    bool different = false;
};

CheckedByTool checkWithTool(const TemporaryDirectory& directory, const std::string& bytes) {
    // answer.c is overwritten on each call, so one scratch folder serves every case.
    writeFile(directory.file("answer.c"), bytes);
    // The "\n" on standard input answers the closing prompt, so the run does not wait.
    ToolResult result = runTool({"template.c", "answer.c"}, "\n", directory.path());
    std::string output = result.output;
    // The CRs are removed so the parsing below can split on "\n" alone.
    if (windowsTool()) {  // CR LF from the Windows build
        std::string lf;
        for (char c : output)
            if (c != '\r') lf += c;
        output = lf;
    }
    CheckedByTool checked;
    // The violations start after a line of 52 dashes. Adding 53 skips the dashes and their
    // newline, and the section ends at the first blank line.
    size_t start = output.find(std::string(52, '-') + "\n") + 53;
    size_t end = output.find("\n\n", start);
    for (size_t at = start; at < end;) {
        size_t newline = output.find('\n', at);
        std::string line = output.substr(at, newline - at);
        // Only lines that begin with the GBK form of the violation messages' opening word are
        // kept, so other lines in the section are ignored.
        if (line.rfind(gbk("第 "), 0) == 0) checked.violations.push_back(line);
        at = newline + 1;
    }
    checked.compared = output.find(gbk("禁止考生修改内容检查结果")) != std::string::npos;
    // Difference is assumed unless the tool's no-differences line is found, so this is read only
    // when compared is true.
    checked.different = output.find(gbk("FC: 找不到差异")) == std::string::npos;
    return checked;
}

TEST(AuditSubmissions, EachKindOfSubmissionAsTheExamineesToolSeesIt) {
    TemporaryDirectory directory;
    // The audited folder and the scratch folder are kept apart, so files the examinee's tool makes
    // while checking never end up among the audited submissions.
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    TemporaryDirectory scratch;
    writeFile(scratch.file("template.c"), gbk(kTemplateUtf8));
    ASSERT_EQ(mkdir(directory.file("room").c_str(), 0755), 0);
    const std::vector<SubmissionCase> cases = submissionCases();
    for (size_t i = 0; i < cases.size(); ++i)
        writeFile(directory.file("room/" + std::to_string(10 + i) + ".c"), cases[i].bytes);
    const auto before = snapshot(directory.file("room"));
    // "--json -" sends the JSON Lines to standard output, where jsonLines reads them.
    ToolResult result = runAudit({"submissions", "template.c", "room", "--json", "-"}, directory.path());
    // Some cases are not clean, so the run as a whole gives status 1.
    EXPECT_EQ(result.status, 1);
    // The folder is snapshotted before and after the run to show the audit wrote nothing into it.
    EXPECT_TRUE(snapshot(directory.file("room")) == before) << "nothing written beside the submissions";
    std::vector<Json> objects = jsonLines(result.output);
    ASSERT_EQ(objects.size(), cases.size()) << result.output << result.errors;
    for (size_t i = 0; i < cases.size(); ++i) {
        const SubmissionCase& c = cases[i];
        const Json& object = objects[i];
        EXPECT_EQ(slashed(object["path"]), "room/" + std::to_string(10 + i) + ".c") << c.name;
        EXPECT_EQ(object["status"], c.status) << c.name;
        std::vector<std::string> flags;
        for (const Json& flag : object["flags"]) flags.push_back(flag["flag"]);
        EXPECT_EQ(flags, c.flags) << c.name;
        // Violations exactly as the examinee's tool prints them.
        CheckedByTool checked = checkWithTool(scratch, c.bytes);
        std::vector<std::string> messages;
        for (const Json& violation : object["violations"])
            messages.push_back(gbk(violation["message"].get<std::string>()));
        EXPECT_EQ(messages, checked.violations) << c.name;
        // Where the examinee's tool compares, it finds differences exactly
        // where the audit finds changed fixed text.
        if (checked.compared && !windowsTool()) {
            EXPECT_EQ(checked.different, !object["differences"].empty()) << c.name;
        }
    }
}

TEST(AuditSubmissions, ViolationsAreWhatTheExamineesToolPrintsForRandomSubmissions) {
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    TemporaryDirectory scratch;
    writeFile(scratch.file("template.c"), gbk(kTemplateUtf8));
    ASSERT_EQ(mkdir(directory.file("room").c_str(), 0755), 0);
    const int count = 20;
    for (int i = 0; i < count; ++i)
        writeFile(directory.file("room/" + std::to_string(10 + i) + ".c"),
                  randomSubmission(gbk(kTemplateUtf8), static_cast<uint32_t>(7000 + i)));
    ToolResult result = runAudit({"submissions", "template.c", "room", "--json", "-"}, directory.path());
    std::vector<Json> objects = jsonLines(result.output);
    ASSERT_EQ(objects.size(), static_cast<size_t>(count)) << result.errors;
    for (int i = 0; i < count; ++i) {
        const std::string name = "room/" + std::to_string(10 + i) + ".c";
        // Each random submission is read back from disk and given to the examinee's tool in the
        // scratch folder, as in the case-by-case test.
        CheckedByTool checked = checkWithTool(scratch, readFile(directory.file(name)));
        std::vector<std::string> messages;
        for (const Json& violation : objects[static_cast<size_t>(i)]["violations"])
            messages.push_back(gbk(violation["message"].get<std::string>()));
        EXPECT_EQ(messages, checked.violations) << name;
    }
}

TEST(AuditSubmissions, ADifferenceBlockNumbersBothSidesAndTheSubmissionsOwnLines) {
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    // Two region lines of code where the template has three empty ones:
    // the submission's own numbers run one behind the form's.
    writeFile(directory.file("answer.c"), submission("    return 0;", "    return 1;"));
    ToolResult result = runAudit({"submissions", "template.c", "answer.c", "--json", "-"},
                                 directory.path());
    std::vector<Json> objects = jsonLines(result.output);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["differences"].dump(),
              Json::parse(R"([{"template":{"start":13,"count":3,"lines":[
                  {"line":13,"text":"    ______________________________  /* userCode(<32字符) */"},
                  {"line":14,"text":"    return 0;"},{"line":15,"text":"}"}]},
                "submission":{"start":13,"count":3,"lines":[
                  {"line":12,"masked_line":13,"form_line":13,"text":"    ______________________________  /* userCode(<32字符) */"},
                  {"line":13,"masked_line":14,"form_line":14,"text":"    return 1;"},
                  {"line":14,"masked_line":15,"form_line":15,"text":"}"}]},"encoding_only":false}])")
                  .dump());
}

// ---------------------------------------------------------------------------
// Bad input: each case has its outcome, and nothing is ever written into
// the folders audited.

struct BadInputCase {
    const char* name;
    std::function<void(const TemporaryDirectory&)> prepare;  // beside template.c and subs/
    std::vector<std::string> arguments;                      // after "submissions template.c"
    int status;
    std::string expectedOutput;  // a part of standard output
    std::string expectedErrors;  // a part of standard error
    // The options default to a plain run. Only the output cases set a file or closed standard
    // output.
    ToolOptions options = ToolOptions();
    // Left null, this means nothing at all may appear in subs/.
    const char* reportInSubs = nullptr;  // a report the run writes into subs/, never audited
};

TEST(AuditSubmissions, BadInputIsReportedAndTouchesNothing) {
    const bool linux = !windowsTool();
    auto nothing = [](const TemporaryDirectory&) {};
    // Every run also has subs/a.c, an untouched copy of the template. That is why the hard link to
    // template.c still gives "1 submission: 1 clean": the link itself is not counted.
    std::vector<BadInputCase> cases = {
        {"a path that does not exist", nothing, {"subs", "missing.c"}, 1,
         "unreadable          cannot read: No such file or directory", ""},
        {"a folder with no submission", [](const TemporaryDirectory& d) { mkdir(d.file("none").c_str(), 0755); },
         {"none"}, 2, "", "answer-audit: no submission found"},
        {"an empty submission", [](const TemporaryDirectory& d) { writeFile(d.file("subs/empty.c"), ""); },
         {"subs"}, 1, "changed", ""},
        {"a binary submission",
         [](const TemporaryDirectory& d) {
             std::string bytes;
             // 7919 is odd, so i = 0 and every multiple of 256 give a zero byte. The 5000 bytes
             // therefore hold NULs along with other byte values.
             for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) & 0xff);
             writeFile(d.file("subs/binary.c"), bytes);
         },
         {"subs"}, 1, "nul:1", ""},
        {"a submission too large for the memory given",
         [](const TemporaryDirectory& d) { writeFile(d.file("subs/huge.c"), std::string(3 << 20, 'x')); },
         {"subs", "--memory", "4", "-j", "1"}, 1, "unreadable          too large", ""},
        {"tampered region limits that would make a huge form",
         [](const TemporaryDirectory& d) {
             std::string text;
             for (int i = 0; i < 100; ++i)
                 text += "/* User Code Begin(Limit: lines<=100000000, lineLen<=9) */\n";
             writeFile(d.file("subs/tampered.c"), text);
         },
         {"subs", "--memory", "8", "-j", "1"}, 1, "unreadable          too large", ""},
        {"the template among the submissions",
         [](const TemporaryDirectory& d) { link(d.file("template.c").c_str(), d.file("subs/template-copy.c").c_str()); },
         {"subs", "template.c"}, 0, "1 submission: 1 clean", ""},
        {"a report file that is a submission in the audited folder",
         [](const TemporaryDirectory& d) { writeFile(d.file("subs/report.c"), "old report"); },
         {"subs", "--json", "subs/report.c"}, 2, "",
         "answer-audit: the report subs/report.c would be written over a submission in subs"},
        {"a new report file inside the audited folder", nothing,
         {"subs", "--json", "subs/report.c"}, 0, "", "", ToolOptions(), "report.c"},
        {"a report path that is a folder", nothing, {"subs", "--csv", "subs"}, 2, "",
         "answer-audit: subs is a folder"},
        {"no such template",
         [](const TemporaryDirectory& d) { ASSERT_EQ(unlink(d.file("template.c").c_str()), 0); },
         {"subs"}, 2, "", "cannot read the template"},
    };
    if (linux) {
        // These cases run only on Linux, because they need symbolic links, very long names,
        // /dev/full and a closed descriptor.
        cases.push_back({"a report path that is a symbolic link",
                         [](const TemporaryDirectory& d) { symlink("elsewhere.json", d.file("link.json").c_str()); },
                         {"subs", "--json", "link.json"}, 2, "", "link.json is a symbolic link"});
        // The link points at the parent folder. Following it would walk subs again, so it must be
        // skipped and counted, and a.c is still audited.
        cases.push_back({"a symbolic link loop is not followed",
                         [](const TemporaryDirectory& d) { symlink("..", d.file("subs/loop").c_str()); },
                         {"subs"}, 1, "1 submission: 1 clean; 0 with flags; 0 to look at; 3 blank places in 1 submission; 1 file skipped",
                         "answer-audit: skipped subs/loop: a symbolic link to ..: links are not followed"});
        // A 10,004-character path fails to open with the system's "File name too long", and that
        // failure is reported as an unreadable entry.
        cases.push_back({"a path of 10,000 characters", nothing, {"subs", std::string(10000, 'p') + ".c"},
                         1, "unreadable          cannot read: File name too long", ""});
        cases.push_back({"a file name that is not UTF-8",
                         [](const TemporaryDirectory& d) { writeFile(d.file("subs/\xff\xfe.c"), gbk(kTemplateUtf8)); },
                         // Bytes that are no character, spelt out (and slashed as the output is).
                         {"subs"}, 0, slashed("subs/\\xff\\xfe.c\n"), ""});
        ToolOptions full;
        // Every write to /dev/full fails, so the report cannot reach standard output and the run
        // must give status 2.
        full.outputFile = "/dev/full";
        cases.push_back({"standard output full", nothing, {"subs"}, 2, "",
                         "answer-audit: cannot write the report to standard output", full});
        ToolOptions closed;
        closed.outputClosed = true;
        cases.push_back({"standard output closed", nothing, {"subs"}, 2, "",
                         "answer-audit: cannot write the report to standard output", closed});
    }
    // Each case starts from a fresh folder holding template.c and subs/a.c, so no case sees what
    // another left.
    for (const BadInputCase& c : cases) {
        TemporaryDirectory directory;
        writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
        ASSERT_EQ(mkdir(directory.file("subs").c_str(), 0755), 0);
        writeFile(directory.file("subs/a.c"), gbk(kTemplateUtf8));
        c.prepare(directory);
        // The snapshot is taken after prepare, so files a case puts in subs/ count as its starting
        // state.
        const auto before = snapshot(directory.file("subs"));
        std::vector<std::string> arguments = {"submissions", "template.c"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ToolResult result = runAudit(arguments, directory.path(), c.options);
        EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.output << result.errors;
        EXPECT_NE(slashed(result.output).find(c.expectedOutput), std::string::npos)
            << c.name << "\n" << result.output;
        EXPECT_NE(result.errors.find(c.expectedErrors), std::string::npos) << c.name << "\n" << result.errors;
        auto after = snapshot(directory.file("subs"));
        if (c.reportInSubs != nullptr) {
            // The report, and nothing else, was written; it was not audited.
            EXPECT_EQ(after.erase(c.reportInSubs), 1u) << c.name;
            EXPECT_TRUE(after == before) << c.name;
            // The report has one line, for a.c, so the report file itself was not audited.
            EXPECT_EQ(jsonLines(readFile(directory.file(std::string("subs/") + c.reportInSubs))).size(), 1u)
                << c.name;
        } else {
            EXPECT_TRUE(after == before) << c.name << ": something was written into subs/";
        }
    }
}

// Makes subs/deep/ a chain of folders whose paths grow past what the
// system opens (PATH_MAX), one level at a time from the one before, so that
// the walk cannot search its bottom, whoever runs it (root too).
bool makeTooDeepFolder(const TemporaryDirectory& d) {
    // On failure this returns false, and the caller's ASSERT then stops the case instead of
    // running on an unmade tree.
    if (mkdir(d.file("subs/deep").c_str(), 0755) != 0) return false;
    int folder = open(d.file("subs/deep").c_str(), O_RDONLY | O_DIRECTORY);
    const std::string name(200, 'd');
    // length tracks how long the full path would be, adding 201 characters per level. From a
    // 100-character base, levels are made at 100, 301, and so on up to 4120, which is 21 levels,
    // leaving a path of 4321 characters.
    for (size_t length = d.file("subs/deep").size(); folder >= 0 && length <= 4300; length += name.size() + 1) {
        // Each level is made and opened relative to the one above it, so no long path is ever
        // passed to the system. A failure sets next to -1 and ends the loop.
        int next = mkdirat(folder, name.c_str(), 0755) == 0 ? openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY) : -1;
        // Only the newest level is held open, so the chain never uses more than two descriptors at
        // once.
        close(folder);
        folder = next;
    }
    if (folder < 0) return false;
    close(folder);
    return true;
}

// A folder the walk cannot search holds files that no report can show: the
// run did not do all it was asked, and either command says so alike: the
// folder named on standard error, exit status 2, the reports of what it
// did find written all the same.
TEST(AuditBatch, AFolderThatCannotBeSearchedFailsEitherCommandAlike) {
    if (windowsTool()) GTEST_SKIP() << "POSIX folders";
    struct Case {
        const char* name;
        std::function<bool(const TemporaryDirectory&)> make;
        const char* why;
    };
    std::vector<Case> cases = {{"a folder deeper than any path the system opens", makeTooDeepFolder,
                                "File name too long"}};
    // Root enters a folder whatever its permissions say.
    if (geteuid() != 0)
        cases.push_back({"a folder its user may not enter",
                         [](const TemporaryDirectory& d) { return mkdir(d.file("subs/closed").c_str(), 0) == 0; },
                         "Permission denied"});
    for (const Case& c : cases) {
        // Both commands run on the same tree, and both must fail the same way.
        for (const std::string command : {"submissions", "similar"}) {
            TemporaryDirectory directory;
            writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
            ASSERT_EQ(mkdir(directory.file("subs").c_str(), 0755), 0);
            for (const char* name : {"a.c", "b.c", "c.c"})
                writeFile(directory.file(std::string("subs/") + name), gbk(kTemplateUtf8));
            ASSERT_TRUE(c.make(directory)) << c.name;
            ToolResult result =
                runAudit({command, "template.c", "subs", "--json", "report.json"}, directory.path());
            // The closed folder is reopened so the temporary folder can be removed. In the
            // deep-folder case the path does not exist and the call just fails.
            chmod(directory.file("subs/closed").c_str(), 0755);  // for the clean-up
            EXPECT_EQ(result.status, 2) << c.name << ", " << command << "\n" << result.errors;
            EXPECT_NE(result.errors.find("answer-audit: cannot search subs/"), std::string::npos)
                << c.name << ", " << command << "\n" << result.errors;
            EXPECT_NE(result.errors.find(c.why), std::string::npos) << c.name << ", " << command;
            // The report must still be written even though the status is 2.
            ASSERT_TRUE(fileExists(directory.file("report.json"))) << c.name << ", " << command;
            // The audit's report has a line for each submission found.
            if (command == "submissions") {
                // Three lines, one each for a.c, b.c and c.c, which the walk found outside the
                // folder it could not search.
                EXPECT_EQ(jsonLines(readFile(directory.file("report.json"))).size(), 3u) << c.name;
            }
        }
    }
}

TEST(AuditSubmissions, NothingInAPathSteersATerminalWhereverTheOutputGoes) {
    if (windowsTool()) GTEST_SKIP() << "a pseudo-terminal is for the native build";
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    mkdir(directory.file("subs").c_str(), 0755);
    // The file name holds an escape sequence, which a terminal would act on if it were printed
    // raw.
    writeFile(directory.file("subs/a\x1b[2Jb.c"), gbk(kTemplateUtf8));
    enum Destination { kTerminal, kPipe, kFile };
    for (Destination destination : {kTerminal, kPipe, kFile}) {
        ToolOptions options;
        // Output goes to a terminal, a pipe or a file. The test checks every destination, not just
        // a terminal.
        options.outputToTerminal = destination == kTerminal;
        if (destination == kFile) {
            // The file is created empty first, so the run's output is what ends up in it.
            options.outputFile = directory.file("out.txt");  // as `> out.txt`, read by cat or less later
            writeFile(options.outputFile, "");
        }
        ToolResult result = runAudit({"submissions", "template.c", "subs"}, directory.path(), options);
        const std::string output = destination == kFile ? readFile(options.outputFile) : result.output;
        // The path must appear with the escape shown as ␛ whatever the destination.
        EXPECT_NE(output.find("subs/a␛[2Jb.c"), std::string::npos) << destination << "\n" << output;
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << destination;
    }
}

TEST(AuditSubmissions, CountsAgreeWithTheirNouns) {
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    // Two lines are added to a region whose limit is three, which gives the single violation the
    // summary counts.
    writeFile(directory.file("one.c"),
              submission("        sum += i;\n", "        sum += i;\n        i = i;\n        i = i;\n"));
    // Six lines follow the Ctrl-Z. The expected "1 more hidden line" means the report shows all
    // but one of them.
    std::string sixHidden = gbk(kSourceUtf8) + "\x1a";
    for (int i = 0; i < 6; ++i) sixHidden += "x();\n";
    writeFile(directory.file("six.c"), sixHidden);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> output;
        std::vector<std::string> errors;
    } cases[] = {
        {"one violation, one submission", {"submissions", "template.c", "one.c"},
         {"limits                 1 violation     0 changed   0 structure   0 blank  -  one.c",
          "1 submission: 1 limits; 0 with flags; 1 to look at; 0 blank places"},
         {}},
        {"one hidden line past those shown", {"submissions", "template.c", "six.c"},
         {"    … 1 more hidden line (the JSON", "1 submission: 1 hidden"}, {}},
        {"one submission compared", {"similar", "template.c", "one.c"},
         {"1 submission: 0 pairs scoring 0.50 or more, 0 groups; 0 pairs met in the index"},
         {"only 1 submission: rarity cannot be told"}},
    };
    for (const auto& c : cases) {
        ToolResult result = runAudit(c.arguments, directory.path());
        for (const std::string& text : c.output)
            EXPECT_NE(result.output.find(platformLines(text)), std::string::npos) << c.name << "\n" << result.output;
        for (const std::string& text : c.errors)
            EXPECT_NE(result.errors.find(text), std::string::npos) << c.name << "\n" << result.errors;
        // A count of 1 must take the singular noun on both output streams.
        EXPECT_EQ(result.output.find(" 1 submissions"), std::string::npos) << c.name;
        EXPECT_EQ(result.errors.find(" 1 submissions"), std::string::npos) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The reports do not depend on the number of jobs

TEST(AuditSubmissions, ReportsAreTheSameWhateverTheNumberOfJobs) {
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), gbk(kTemplateUtf8));
    const std::vector<SubmissionCase> cases = submissionCases();
    for (int room = 0; room < 4; ++room) {
        std::string folder = directory.file("room" + std::to_string(room));
        mkdir(folder.c_str(), 0755);
        for (size_t i = 0; i < cases.size(); ++i)
            writeFile(folder + "/s" + std::to_string((i * 7 + room) % 13) + "-" + std::to_string(i) + ".c",
                      cases[(i + room) % cases.size()].bytes);
    }
    std::string reference;
    // The job counts run from a single job up to more jobs than any one folder has submissions.
    for (const char* jobs : {"1", "2", "5", "16"}) {
        ToolResult result = runAudit({"submissions", "template.c", "room0", "room1", "room2", "room3",
                                      "-j", jobs, "--json", "r.json", "--csv", "r.csv"},
                                     directory.path());
        EXPECT_EQ(result.status, 1);
        std::string reports =
            result.output + readFile(directory.file("r.json")) + readFile(directory.file("r.csv"));
        // The first run's output and files become the reference, and every later job count must
        // match it.
        if (reference.empty())
            reference = reports;
        else
            EXPECT_TRUE(sameText(reports, reference)) << "-j " << jobs;
    }
    // There is one JSON line per submission: 4 rooms of 15 cases, so 60 lines.
    EXPECT_EQ(jsonLines(readFile(directory.file("r.json"))).size(), 4 * cases.size());
}

}  // namespace
