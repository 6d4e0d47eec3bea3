// The staff's audit, its parts called directly: encodings, flags, a
// file's distributable form traced back to its lines, the template check,
// and the audit of one submission.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "audit/analysis/file_analysis.h"
#include "audit/analysis/submission_audit.h"
#include "audit/analysis/template_check.h"
#include "audit/analysis/text_encoding.h"
#include "audit/run/batch.h"
#include "audit/run/submission_finder.h"
#include "audit/template/template_output.h"
#include "compare/file_compare.h"
#include "model/random_submission.h"
#include "model/violation_messages.h"
#include "pass_runner.h"
#include "test_support.h"

namespace {

// ---------------------------------------------------------------------------
// Encodings

TEST(TextEncoding, FindsTheFirstByteThatIsNotGbk) {
    // Each case pairs a byte string with the offset firstInvalidGbkByte must return. In the last
    // case gbk("中") takes offsets 0 and 1, the next two bytes pass as one pair, and the lone byte
    // at offset 4 has nothing after it. It is reported there just as the lead byte at the end of
    // "ab\xd6" is reported at 2.
    const struct {
        std::string bytes;
        // npos, not a length or zero, is the answer for an input that reads wholly as GBK, so the
        // empty string and plain ASCII with control characters both expect it.
        size_t invalid;
    } cases[] = {
        {"", std::string::npos},
        {"plain ascii\n\t\x01", std::string::npos},
        {gbk("中文") + "a", std::string::npos},
        {"\x81\x40\xfe\xfe", std::string::npos},  // the lowest and highest pairs
        {"a\x80", 1},                             // 0x80 leads nothing
        {"\xff", 0},
        {"ab\xd6", 2},                            // a lead byte at the end
        {"\xd6\x7f", 0},                          // 0x7F is no trail byte
        {"\xd6\x20", 0},
        {gbk("中") + "\xd6\xd0\xa0", 4},
    };
    // On failure the bytes are shown through hexBytes, since raw GBK or stray high bytes would
    // print unreadably in the test log.
    for (const auto& c : cases) EXPECT_EQ(firstInvalidGbkByte(c.bytes), c.invalid) << hexBytes(c.bytes);
}

// Only well-formed UTF-8 passes: a two-byte overlong form, an encoded surrogate, a sequence cut
// short and a code point above U+10FFFF are refused. The bare literal "中文" passes because this
// file's own literals are UTF-8, which is also why gbk() is needed to make GBK bytes, and its GBK
// bytes do not form valid UTF-8.
TEST(TextEncoding, TellsValidUtf8) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},          {"abc", true},          {"中文", true},       {"\xf0\x9f\x98\x80", true},
        {"\xc0\xaf", false},  // overlong
        {"\xed\xa0\x80", false},  // a surrogate
        {"\xe4\xb8", false},      // cut short
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {gbk("中文"), false},
    };
    // Same loop form as above: a failing case is named by its bytes in hex, as the cases carry no
    // names.
    for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << hexBytes(c.bytes);
}

// gbkToUtf8 turns each GBK character into its UTF-8 form and each byte it cannot convert into
// U+FFFD, whose UTF-8 form is EF BF BD. The exact flag tells whether any replacement was made. In
// the second call "a", \xff, the two GBK bytes of 文 and a trailing \x80 come out as a, U+FFFD, 文,
// U+FFFD.
TEST(TextEncoding, ConvertsGbkAndMarksWhatDoesNotConvert) {
    // exact starts false so that the first EXPECT_TRUE shows gbkToUtf8 set it, rather than found
    // it already true.
    bool exact = false;
    // ASCII digits, blanks and a tab pass through unchanged beside the Chinese characters.
    EXPECT_EQ(gbkToUtf8(gbk("第 3 行出错") + "\t", &exact), "第 3 行出错\t");
    EXPECT_TRUE(exact);
    EXPECT_EQ(gbkToUtf8("a\xff" + gbk("文") + "\x80", &exact), "a\xEF\xBF\xBD文\xEF\xBF\xBD");
    EXPECT_FALSE(exact);
    // utf8OrReplaced keeps valid UTF-8 and replaces only the byte that breaks it: "x", \xff, "y"
    // becomes x, U+FFFD, y, and exact turns false again.
    EXPECT_EQ(utf8OrReplaced("x\xffy", &exact), "x\xEF\xBF\xBDy");
    EXPECT_FALSE(exact);
    // hexBytes writes two lowercase digits per byte with no separators; the length-3 constructor
    // keeps the leading NUL byte, where a plain literal would end the string.
    EXPECT_EQ(hexBytes(std::string("\x00\x1f\xab", 3)), "001fab");
}

// Shell-style patterns: * takes any run, the empty one included, so "*.c" matches ".c" and "*"
// matches "". ? takes exactly one character, [..] one of a set or range, and [!..] one outside it.
// The "*a*b" pair shows that order counts: "xbxa" holds both letters but not a before b.
TEST(GlobMatches, StarsQuestionMarksAndBrackets) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.c", "a.c", true},        {"*.c", "a.cpp", false},   {"*.c", ".c", true},
        {"a?c", "abc", true},        {"a?c", "ac", false},      {"[ab]*", "bz", true},
        {"[!ab]*", "bz", false},     {"[a-c]x", "cx", true},    {"[a-c]x", "dx", false},
        {"*", "", true},             {"*a*b", "xaxb", true},    {"*a*b", "xbxa", false},
        {"answer*.c", "answer-02.c", true},
    };
    // The pattern and the name are printed with a failure, since the cases have no names of their
    // own.
    for (const auto& c : cases)
        EXPECT_EQ(globMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// Patterns of many stars against long names that almost match: a matcher
// that tries every way to share the name among the stars takes minutes
// (and so runs into the test's time limit); this one, a moment.
TEST(GlobMatches, ManyStarsAgainstALongNameThatAlmostMatches) {
    // The name is 250 underscores, then x. The stars of each pattern can share the underscores in
    // a great many ways, and every pattern only fails at the final x, so the time of a matcher
    // that retries every split grows with the number of stars.
    const std::string name = std::string(250, '_') + "x";
    // Each pattern ends in ".c" or "y", which the final x never matches, so all must fail however
    // the stars share out the underscores.
    for (const std::string pattern : {"*_*_*_*_*.c", "*_*_*_*_*_*.c", "*_*_*_*_*_*_*_*_*_*_*_*.c",
                                      "*?*?*?*?*?*?*?*?*y", "*[_]*[_]*[_]*[_]*[_]*[_]*.c"})
        EXPECT_FALSE(globMatches(pattern, name)) << pattern;
    // A positive control: the matcher must still find a match when one exists; here the last star
    // leaves x for the literal x after it.
    EXPECT_TRUE(globMatches("*_*_*_*_*_*x", name));
    // "[!_]" must take the last character, the only one that is not an underscore, with the star
    // taking all 250 underscores before it.
    EXPECT_TRUE(globMatches("*[!_]", name));
}

// ---------------------------------------------------------------------------
// Flags

std::string flagsOf(const std::string& raw) {
    // flagsOf renders the flags as "name:line " with a trailing blank each, in the order findFlags
    // returns them. An empty string therefore means no flags, and the expected strings also fix
    // that order, e.g. "utf8:1 bom:1 ".
    std::string listed;
    for (const Flag& flag : findFlags(raw))
        listed += std::string(flagName(flag.kind)) + ":" + std::to_string(flag.line) + " ";
    return listed;
}

TEST(FindFlags, EachWithTheFirstLineWhereItOccurs) {
    const struct {
        const char* name;
        std::string raw;
        std::string flags;
    } cases[] = {
        {"clean gbk with crlf", gbk("中文\r\nb\r\n"), ""},
        {"empty", "", "empty:0 "},
        {"nul", std::string("a\nb\0c\n", 6), "nul:2 "},
        {"ctrl-z at the very end", "a\n\x1a", ""},
        {"ctrl-z with more", "a\nb\x1a\nc\n", "ctrl-z:2 "},
        {"998 bytes with the newline fit", std::string(997, 'x') + "\n", ""},
        {"999 bytes do not", "a\n" + std::string(998, 'x') + "\n", "long-line:2 "},
        {"a cr before the lf is not counted", std::string(997, 'x') + "\r\n", ""},
        {"invalid gbk", "a\nb\n\xff\n", "invalid-gbk:3 "},
        // UTF-8 explains its bytes, the bom flag the mark's: neither is also invalid-gbk.
        {"utf-8", "a\n中\n", "utf8:2 "},
        {"byte-order mark", "\xEF\xBB\xBFx\n", "utf8:1 bom:1 "},
        {"a mark before gbk", "\xEF\xBB\xBF/" + gbk("中\n"), "bom:1 "},
        {"a mark before gbk with a bad byte", "\xEF\xBB\xBF" "a\nb\xff\n", "invalid-gbk:2 bom:1 "},
        {"utf-8 with a byte that is no utf-8: gbk fails first on line 2", "a\n中\n\xff\n", "invalid-gbk:2 "},
        {"mixed line ends", "a\r\nb\r\nc\nd\r\n", "mixed-line-ends:3 "},
        {"lf first, then crlf", "a\nb\r\n", "mixed-line-ends:2 "},
    };
    // The case name is printed with a failure, as the raw bytes are not readable.
    for (const auto& c : cases) EXPECT_EQ(flagsOf(c.raw), c.flags) << c.name;
}

// ---------------------------------------------------------------------------
// A file's analysis

FileAnalysis analysed(const std::string& raw) {
    // The budget passed to analyseFile is 1 << 30 bytes, far above any form these tests make, so
    // an outcome other than kAnalysed is a real failure. EXPECT, not ASSERT, lets the helper still
    // return the analysis for the caller's own checks.
    FileAnalysis analysis;
    EXPECT_EQ(analyseFile(raw, 1u << 30, &analysis), AnalysisOutcome::kAnalysed);
    return analysis;
}

// formLinesOf lists each form line as "pass line/line in the file/line in the masked copy ", where
// 0 means the form line has no such line.
std::string formLinesOf(const FileAnalysis& analysis) {
    std::string listed;
    for (const FormLine& line : analysis.formLines)
        listed += std::to_string(line.passLine) + "/" + std::to_string(line.sourceLine) + "/" +
                  std::to_string(line.maskedLine) + " ";
    return listed;
}

TEST(AnalyseFile, TracesEveryLineOfTheFormBackToTheFile) {
    const std::string answer =
        "int a;\r\n"                                                          // 1
        "/* User Code Begin(Limit: lines<=2, lineLen<=80) */\r\n"            // 2
        "x();\r\n\r\ny();\r\nz();\r\n"                                        // 3-6
        "/* User Code End */\r\n"                                            // 7
        "/* userCode(<5 */\r\n"                                              // 8
        "  much too long\r\n"                                                // 9
        "  abcdef; /* userCode(<3 */\r\n"                                     // 10
        "/* Program End */\r\n"                                              // 11
        "extra\r\n";                                                         // 12
    // The answer has CR LF line ends throughout; the form expected below has LF only.
    FileAnalysis analysis = analysed(answer);
    EXPECT_EQ(analysis.form,
              "int a;\n/* User Code Begin(Limit: lines<=2, lineLen<=80) */\n\n\n"
              "/* User Code End */\n/* userCode(<5 */\n  " + kHolder + "\n  " + kHolder +
                  "  /* userCode(<3 */\n/* Program End */\n");
    // pass line / line in the file / line in the masked copy: the added
    // empty lines have no line in the file, and the masked copy leaves out
    // the two slots whose code is too long.
    EXPECT_EQ(formLinesOf(analysis), "1/1/1 2/2/2 2/0/3 2/0/4 7/7/5 8/8/6 9/9/0 10/10/0 11/11/7 ");
    // Each violation as "line message"; the expected message strings already end in a newline.
    std::vector<std::string> messages;
    for (const CheckViolation& violation : analysis.violations)
        messages.push_back(std::to_string(violation.line) + " " + violation.message + "\n");
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "6 " + tooManyMessage(6, 2, 3), "9 " + tooLongMessage(9, 5, 14),
                            "10 " + tooLongMessage(10, 3, 7), "12 " + afterEndMessage(12)}));
    // The masked copy, as the examinee's tool writes it, is the form but
    // for the lines it leaves out.
    TemporaryDirectory directory;
    // The examinee's tool is run on the same bytes from disk, with an empty template file; here
    // only the masked copy it writes is used.
    writeFile(directory.file("answer.c"), answer);
    writeFile(directory.file("template.c"), "");
    std::string masked = runPassOnFile(directory.file("answer.c"), directory.file("answer.c.skip"),
                                       directory.file("template.c"))
                             .masked;
    // The form is rebuilt as the masked copy: each form line, through its LF, is kept only when it
    // has a masked line.
    std::string formAsMasked;
    size_t start = 0;
    for (const FormLine& line : analysis.formLines) {
        // Every form line ends in LF, so end is one past that LF; the loop walks formLines and the
        // form's lines in step, one entry per line.
        size_t end = analysis.form.find('\n', start) + 1;
        if (line.maskedLine != 0) formAsMasked += analysis.form.substr(start, end - start);
        start = end;
    }
    // The expectation goes through platformText before it is compared with the bytes the pass
    // wrote to its file.
    EXPECT_EQ(platformText(formAsMasked), masked);
}

// The pass reads a 2500-byte line in pieces of at most 998 bytes: 998, 998 and 504, each a pass
// line of its own.
TEST(AnalyseFile, ALineReadInPiecesIsOneLineOfTheFile) {
    const std::string answer = "a\n" + std::string(2500, 'x') + "\nb\n";
    FileAnalysis analysis = analysed(answer);
    // a, the three pieces and b make five pass lines, though the file has three lines.
    EXPECT_EQ(analysis.passLines, 5);  // a, three pieces, b
    EXPECT_EQ(formLinesOf(analysis), "1/1/1 2/2/2 5/3/3 ");
    // sourceLineText returns the whole line of the file, all 2500 bytes, not the piece the pass
    // read first.
    EXPECT_EQ(analysis.sourceLineText(2), std::string(2500, 'x'));
}

// A place left as distributed: a slot holding the placeholder or nothing,
// a region of empty lines; a slot inside a region is a place of its own.
TEST(AnalyseFile, CountsThePlacesLeftAsDistributed) {
    // The region's limit is lines<=3, so its distributed form is three empty lines.
    const std::string region = "/* User Code Begin(Limit: lines<=3, lineLen<=40) */\n";
    const std::string end = "/* User Code End */\n";
    // The slot clause's word is written in UTF-8 here and made GBK by gbk() below, like all the
    // wording of these cases.
    const std::string slot = "/* userCode(<40字符) */\n";
    const struct {
        const char* name;
        std::string file;  // UTF-8 wording, made GBK
        // Worked on "a slot inside a blank region": the region holds only an empty line and the
        // slot, and the slot holds the placeholder, so both are blank, giving 2. In "code after a
        // slot inside a region", z() makes the region not blank while the slot still is, giving 1.
        int blank;
    } cases[] = {
        {"the distributed form", region + "\n\n\n" + end + slot + kHolder + "\n  " + kHolder + " /* userCode(<40字符) */\n", 3},
        {"blanks and tabs only, fewer lines", region + "  \t\r\n" + end + slot + "   \n\t" + kHolder + "/* userCode(<40字符) */\n", 3},
        {"code in each place", region + "a();\n" + end + slot + "b();\n" + "c(); /* userCode(<40字符) */\n", 0},
        {"a lone brace is code", region + "}\n" + end, 0},
        {"the placeholder with code after it", slot + kHolder + "x\n", 0},
        {"a slot inside a blank region", region + "\n" + slot + kHolder + "\n\n" + end, 2},
        {"a filled slot inside a blank region", region + "\n" + slot + "y();\n\n" + end, 1},
        {"code after a slot inside a region", region + "\n" + slot + kHolder + "\nz();\n" + end, 1},
        {"a region without an End", region + "\n\n", 1},
        {"a slot marker on the last line has no slot line", slot, 0},
    };
    // A slot marker on the file's last line has no line after it and forms no place, so the last
    // case counts 0.
    for (const auto& c : cases)
        EXPECT_EQ(analysed(gbk(c.file)).blankPlaces(), c.blank) << c.name;
}

// Twenty Begin lines each ask lines<=100000000, but the form gives a region at most 100000 empty
// lines. The form therefore grows by 20 × 100000 = 2,000,000 bytes.
TEST(AnalyseFile, FormsOverTheBudgetAreRefused) {
    FileAnalysis analysis;
    std::string tampered;
    for (int i = 0; i < 20; ++i)
        tampered += "/* User Code Begin(Limit: lines<=100000000, lineLen<=9) */\n";
    // A form of over 2,000,000 bytes exceeds a budget of 1 << 20 = 1,048,576, so analyseFile
    // refuses with kTooLarge.
    EXPECT_EQ(analyseFile(tampered, 1u << 20, &analysis), AnalysisOutcome::kTooLarge);
    // Under a budget of 64 << 20 = 67,108,864 the same input is analysed.
    EXPECT_EQ(analyseFile(tampered, 64u << 20, &analysis), AnalysisOutcome::kAnalysed);
    // Each Begin line stays in the form and adds 100000 LF bytes. This pins the cap per region,
    // and shows that a Begin with no End before the next Begin still gets its empty lines.
    EXPECT_EQ(analysis.form.size(), tampered.size() + 20 * 100000u);
}

// ---------------------------------------------------------------------------
// The template check

const std::string kSoundSource =
    "/* 考试 */\n"                                                    // 1
    "int main(void)\n{\n"                                             // 2-3
    "/* User Code Begin(Limit: lines<=2, lineLen<=30) */\n"           // 4
    "    int x = 1;\n"                                                // 5
    "/* User Code End */\n"                                           // 6
    "    /* userCode(<20字符) */\n"                                   // 7
    "    x = x + 1;\n"                                                // 8
    "    return x; /* userCode(<12字符) */\n"                         // 9
    "}\n/* Program End */\n";                                         // 10-11

// checked makes the UTF-8 literal GBK unless convert is false; the UTF-8 inputs and the
// already-GBK forms use false. A false return from checkTemplate fails the test without stopping
// it.
TemplateCheck checked(const std::string& utf8Source, bool convert = true) {
    TemplateCheck check;
    EXPECT_TRUE(checkTemplate(convert ? gbk(utf8Source) : utf8Source, 1u << 30, &check));
    return check;
}

// listed writes one "line: message" per finding, each on its own line, so a failing expectation
// shows every finding in order.
std::string listed(const std::vector<TemplateFinding>& findings) {
    std::string text;
    for (const TemplateFinding& finding : findings)
        text += std::to_string(finding.line) + ": " + finding.message + "\n";
    return text;
}

// Problems only; warnings and form differences are listed separately where a test needs them.
std::string problemsOf(const TemplateCheck& check) {
    return listed(check.problems);
}

TEST(CheckTemplate, ASoundSourceListsItsPlacesAndItsForm) {
    TemplateCheck check = checked(kSoundSource);
    // sound() holds here even though form differences are listed below, so differences do not make
    // a template unsound.
    EXPECT_TRUE(check.sound()) << problemsOf(check);
    std::vector<std::string> places;
    for (const TemplatePlace& place : check.places)
        places.push_back(std::to_string(place.line) + " " + describePlace(place) + " " +
                         std::to_string(place.closingLine));
    EXPECT_EQ(places, (std::vector<std::string>{"4 region, lines<=2, lineLen<=30 6",
                                                "7 line slot, length<=20 8",
                                                "9 inline slot, length<=12 0", "11 end marker 0"}));
    // Not distributable, since reference code stands where the form has empty lines or the
    // placeholder.
    EXPECT_FALSE(check.distributable);
    std::string differences;
    for (const TemplateFinding& difference : check.formDifferences)
        differences += std::to_string(difference.line) + ": " + difference.message + "\n";
    // The region's difference counts its one line the way the examinee's tool does. It names the
    // two empty lines that replace that line, as many as lines<=2. Each slot holds code where the
    // form has the placeholder.
    EXPECT_EQ(differences,
              "4: the region holds reference code, 1 line (the examinee's tool counts it); its "
              "distributable form holds 2 empty lines in its place, as many as the region's line limit "
              "(lines<=2)\n"
              "8: the slot line holds code, not the placeholder\n"
              "9: the inline slot holds code, not the placeholder\n");
    // Its form, checked in turn, is in its form.
    TemplateCheck form = checked(check.analysis.form, false);
    // The form of the form is itself: checking it finds no problems and nothing that keeps it from
    // being distributed.
    EXPECT_TRUE(form.sound()) << problemsOf(form);
    EXPECT_TRUE(form.distributable);
}

// One problem case: a source in UTF-8 wording, the start of a message that must appear, and
// optionally a message that must not.
struct ProblemCase {
    const char* name;
    std::string source;  // UTF-8 wording, made GBK
    // Matched as a substring of the listed problems, so it may stop part way through a message.
    std::string problem;  // "line: start of the message"
    // Empty means nothing is ruled out.
    std::string absent = "";  // a problem it must not also list
};

TEST(CheckTemplate, FindsWhatWouldFailExaminees) {
    const std::string head = "int main(void)\n{\n";  // lines 1-2
    // A closing brace and the end marker, which the cases about the end marker replace.
    const std::string tail = "}\n/* Program End */\n";
    // A Begin and two empty lines with no End; the "Begin without End" and "Begin inside a region"
    // cases rely on that.
    const std::string region = "/* User Code Begin(Limit: lines<=2, lineLen<=30) */\n\n\n";
    // Two case kinds need explaining. A slot marker just before the end marker makes the
    // examinee's tool take the end marker's line for the slot's, so the check names that and must
    // not also report a missing end marker. A clause the tool cannot read is described by what the
    // tool expected and what it found, and a long rest of the line is cut and ends in "...".
    const ProblemCase cases[] = {
        {"Begin misspelt", head + "/* User Code Begn(Limit: lines<=2, lineLen<=30) */\n" + tail,
         "3: looks like the marker \"/* User Code Begin\" but is not one"},
        {"slot marker in other letter case", head + "/* UserCode(<20字符) */\nx;\n" + tail,
         "3: looks like the marker \"/* userCode\""},
        {"inline slot in other letter case", head + "x; /* usercode(<20字符) */\n" + tail,
         "3: looks like the marker \"/* userCode\""},
        {"end marker in other letter case", head + "}\n/* program end */\n",
         "0: no end marker"},
        {"marker without its comment opening", head + "User Code End\n" + tail,
         "3: looks like the marker \"/* User Code End\""},
        {"End without Begin", head + "/* User Code End */\n" + tail, "3: an End without a Begin"},
        {"Begin without End", head + region + tail,
         "3: the region begun here has no End before the end marker"},
        {"Begin inside a region", head + region + region + "/* User Code End */\n" + tail,
         "6: a Begin inside the region begun at line 3"},
        {"no end marker", head + "}\n", "0: no end marker"},
        {"text after the end marker", head + tail + "extra();\n", "5: text after the end marker"},
        {"slot marker on the last line", head + "}\n/* Program End */\n/* userCode */",
         "5: text after the end marker"},
        {"slot marker on the very last line", head + "/* userCode(<9字符) */",
         "3: a slot marker on the last line"},
        {"clause of one integer", head + "/* User Code Begin(Limit: lines<=2) */\n\n\n/* User Code End */\n" + tail,
         "3: the limit clause does not read completely: the examinee's tool expects \", lineLen<=\" "
         "where it finds \") */\" (a clause reads (Limit: lines<=5, lineLen<=80)), so the place is "
         "a region without limits"},
        {"blank before <=", head + "/* User Code Begin(Limit: lines <= 2, lineLen<=30) */\n\n\n/* User Code End */\n" + tail,
         "3: the limit clause does not read completely (a blank before <= or inside it)"},
        {"full-width brackets", head + "/* User Code Begin（Limit: lines<=2, lineLen<=30） */\n\n\n/* User Code End */\n" + tail,
         "3: the limit clause does not read completely (full-width brackets)"},
        {"full-width colon", head + "/* User Code Begin(Limit： lines<=2, lineLen<=30) */\n\n\n/* User Code End */\n" + tail,
         "3: the limit clause does not read completely (a full-width colon)"},
        {"slot clause with <=", head + "/* userCode(<=8字符) */\nx;\n" + tail,
         "3: the limit clause does not read completely: the examinee's tool expects a number "
         "where it finds \"=8字符) */\" (a clause reads (<40字符)), so the place is a slot "
         "without a limit"},
        {"slot clause with a full-width <", head + "x; /* userCode(＜8字符) */\n" + tail,
         "3: the limit clause does not read completely (a full-width <): the examinee's tool "
         "expects \"<\" where it finds \"＜8字符) */\""},
        {"a clause cut short where the line ends", head + "/* userCode(<\nx;\n" + tail,
         "3: the limit clause does not read completely: the examinee's tool expects a number "
         "where it finds the end of the line"},
        {"a long rest of the line is cut", head + "/* userCode(<=8字符字符字符字符字符字符字符字符) */\nx;\n" + tail,
         "where it finds \"=8字符字符字符字符字符字...\""},
        {"slot marker just before the end marker", head + "/* userCode(<20字符) */\n/* Program End */\n",
         "3: a slot marker on the line just before the end marker: the examinee's tool takes the "
         "end marker's line 4 for this slot's line, so it is no end marker", "no end marker ("},
        {"reference code over its limit", head + "/* userCode(<5字符) */\nmuch too long;\n" + tail, ""},
    };
    // Each case's problems are searched by substring, not compared whole, so wording after the
    // matched start may differ.
    for (const ProblemCase& c : cases) {
        TemplateCheck check = checked(c.source);
        std::string problems = problemsOf(check);
        if (c.problem.empty()) {
            EXPECT_EQ(problems, "") << c.name;
            EXPECT_FALSE(check.sound()) << c.name;
            ASSERT_EQ(check.referenceViolations.size(), 1u) << c.name;
            EXPECT_EQ(check.referenceViolations[0].message + "\n", tooLongMessage(4, 5, 15)) << c.name;
        } else {
            // The problems are printed with the case name, so a miss shows what was listed
            // instead.
            EXPECT_NE(problems.find(c.problem), std::string::npos) << c.name << "\n" << problems;
        }
        // The absent text keeps one cause from being reported twice under two headings.
        if (!c.absent.empty()) {
            EXPECT_EQ(problems.find(c.absent), std::string::npos) << c.name << "\n" << problems;
        }
    }
    // A slot whose line is the end marker's is that problem, and no warning
    // of its placeholder besides.
    EXPECT_EQ(listed(checked(head + "/* userCode(<20字符) */\n/* Program End */\n").warnings), "");
}

// Slots met while a region is open: the region's record must survive the
// places listed after it.
TEST(CheckTemplate, ARegionKeepsItsLinesWhateverFollowsItsBegin) {
    // The region's limit, lines<=1, is the same in every case; slots and further markers follow
    // the Begin.
    const std::string begin = "/* User Code Begin(Limit: lines<=1, lineLen<=9) */\n";
    const struct {
        const char* name;
        std::string source;
        std::vector<std::string> places;  // "line description closing line"
        // The exact problem list, "" for none.
        std::string problems;
    } cases[] = {
        {"a slot inside a closed region",
         begin + "/* userCode(<5) */\nx\n/* User Code End */\n/* Program End */\n",
         {"1 region, lines<=1, lineLen<=9 4", "2 line slot, length<=5 3", "5 end marker 0"}, ""},
        {"many slots inside a region",
         begin + "a; /* userCode(<5) */\nb; /* userCode(<5) */\nc; /* userCode(<5) */\n"
                 "d; /* userCode(<5) */\ne; /* userCode(<5) */\n/* User Code End */\n/* Program End */\n",
         {"1 region, lines<=1, lineLen<=9 7", "2 inline slot, length<=5 0",
          "3 inline slot, length<=5 0", "4 inline slot, length<=5 0", "5 inline slot, length<=5 0",
          "6 inline slot, length<=5 0", "8 end marker 0"},
         ""},
        {"an End misspelt, then a slot and another Begin",
         begin + "/* User Code Emd */\n/* userCode(<5) */\nx\n" + begin +
             "/* User Code End */\n/* Program End */\n",
         {"1 region, lines<=1, lineLen<=9 0", "3 line slot, length<=5 4",
          "5 region, lines<=1, lineLen<=9 6", "7 end marker 0"},
         "2: looks like the marker \"/* User Code End\" but is not one: markers are matched "
         "exactly, letter case and blanks included; as a marker it reads \"/* User Code End */\"\n"
         "5: a Begin inside the region begun at line 1: regions do not nest, and that region has "
         "no End\n"},
        {"a region left open at the end marker after a slot",
         begin + "/* userCode(<5) */\nx\n/* Program End */\n",
         {"1 region, lines<=1, lineLen<=9 0", "2 line slot, length<=5 3", "4 end marker 0"},
         "1: the region begun here has no End before the end marker\n"},
    };
    // Places are compared whole, so a region record overwritten by a later slot or Begin shows up
    // as a wrong line or closing line.
    for (const auto& c : cases) {
        TemplateCheck check = checked(c.source);
        std::vector<std::string> places;
        for (const TemplatePlace& place : check.places)
            places.push_back(std::to_string(place.line) + " " + describePlace(place) + " " +
                             std::to_string(place.closingLine));
        EXPECT_EQ(places, c.places) << c.name;
        EXPECT_EQ(problemsOf(check), c.problems) << c.name;
    }
}

TEST(CheckTemplate, EncodingProblemsAndNoFalseAlarms) {
    // Saved in UTF-8: the whole file, and the word of the slot clause.
    TemplateCheck utf8 = checked(kSoundSource, false);
    EXPECT_NE(problemsOf(utf8).find("1: the file is UTF-8, not GBK"), std::string::npos);
    EXPECT_NE(problemsOf(utf8).find("7: the word 字符 is in UTF-8, not in GBK"), std::string::npos);
    TemplateCheck invalid = checked(gbk(kSoundSource) + "\xff\n", false);
    EXPECT_NE(problemsOf(invalid).find("12: bytes that are not GBK"), std::string::npos);
    // Comments that merely speak of code, programs and users are fine, and
    // so is a placeholder over an inline limit below 30.
    TemplateCheck quiet = checked("/* the user writes code below; program ends at main's end */\n"
                                  "// userCode goes in the marked places\n/* programmer: 张三 */\n" +
                                  kSoundSource);
    // The prose lines speak of user code, programs and userCode but form no marker, and
    // kSoundSource follows them three lines down; nothing is a problem.
    EXPECT_EQ(problemsOf(quiet), "");
    // The placeholder, under limits of 12 and 9, is what the form holds, not reference code. The
    // template is therefore sound and distributable, though the placeholder is longer than either
    // limit.
    TemplateCheck placeholder = checked("int main(void)\n{\n    " + kHolder +
                                        "  /* userCode(<12字符) */\n    /* userCode(<9字符) */\n    " +
                                        kHolder + "\n}\n/* Program End */\n");
    EXPECT_TRUE(placeholder.sound()) << problemsOf(placeholder);
    EXPECT_TRUE(placeholder.distributable);
}

// A line a reader may take for a marker, in a sound source's header
// comment (line 2): a problem where a marker was plainly meant, a warning
// that leaves the template sound where perhaps, nothing for prose.
TEST(CheckTemplate, LookAlikesOnlyWhereAMarkerWasMeant) {
    // kMeant and kPerhaps are the fixed middle parts of the problem and warning texts. Each case
    // supplies the marker, and for a problem also the hints and its line rewritten as that marker.
    const std::string kMeant = "\" but is not one: markers are matched exactly, letter case and blanks included";
    const std::string kPerhaps = "\": markers are matched exactly, letter case and blanks included, "
                                 "and the examinee's tool takes this line for fixed text";
    const struct {
        std::string line;
        // nullptr for a line that must raise no problem.
        const char* problem;  // the marker it is taken for, or nullptr
        // nullptr for a line that must raise no warning; no case has both a problem and a warning.
        const char* warning;
        // Used only with a problem.
        const char* reads = nullptr;  // the line written as that marker
        // Appended right after kMeant, before "; as a marker it reads".
        const char* hints = "";
    } cases[] = {
        {"userCode 注释标记处编写代码，其它内容一律不得修改。", nullptr, nullptr},
        {"   * userCode 处编写代码", nullptr, nullptr},
        {"// userCode goes in the marked places", nullptr, nullptr},
        {"the userCode(<N字符) marker limits a line", nullptr, nullptr},
        {"Program End is where the program ends", nullptr, nullptr},
        {"/*userCode(<40字符)*/", "/* userCode", nullptr, "/* userCode(<40字符) */"},
        {"/* UserCode(<40字符) */", "/* userCode", nullptr, "/* userCode(<40字符) */"},
        {"/* UserCode（<40字符） */", "/* userCode", nullptr, "/* userCode(<40字符) */", " (full-width brackets)"},
        {"/* usercode */", "/* userCode", nullptr, "/* userCode */"},
        {"userCode(<40字符)", "/* userCode", nullptr, "/* userCode(<40字符) */"},
        {"// userCode(<40字符)", "/* userCode", nullptr, "/* userCode(<40字符) */"},
        {"x = 1; /* usercode(<20字符) */", "/* userCode", nullptr, "x = 1; /* userCode(<20字符) */"},
        {"/* User Code Begn(Limit: lines<=3, lineLen<=40) */", "/* User Code Begin", nullptr,
         "/* User Code Begin(Limit: lines<=3, lineLen<=40) */"},
        {"/*User Code Begin(Limit: lines<=3, lineLen<=40) */", "/* User Code Begin", nullptr,
         "/* User Code Begin(Limit: lines<=3, lineLen<=40) */"},
        {"User Code Begin(Limit: lines<=3, lineLen<=40) */", "/* User Code Begin", nullptr,
         "/* User Code Begin(Limit: lines<=3, lineLen<=40) */"},
        {"/* user code begin（Limit： lines<=3, lineLen<=40）", "/* User Code Begin", nullptr,
         "/* User Code Begin(Limit: lines<=3, lineLen<=40) */", " (full-width brackets, a full-width colon)"},
        {"/* user code end */", "/* User Code End", nullptr, "/* User Code End */"},
        {"User Code End", "/* User Code End", nullptr, "/* User Code End */"},
        {"/* program end */", "/* Program End", nullptr, "/* Program End */"},
        {"Program End */", "/* Program End", nullptr, "/* Program End */"},
        {"/* user code here is the examinee's */", nullptr, "/* userCode"},
        {"/* user code ends here */", nullptr, "/* userCode"},
        {"userCode", nullptr, "/* userCode"},
    };
    for (const auto& c : cases) {
        TemplateCheck check = checked("/* 考试说明：\n" + c.line + "\n*/\nint main(void)\n{\n"
                                      "    /* userCode(<40字符) */\n    x;\n}\n/* Program End */\n");
        // The problem is assembled from its parts. For a prose line, both the problem list and the
        // warning list must be empty.
        EXPECT_EQ(problemsOf(check), c.problem ? "2: looks like the marker \"" + std::string(c.problem) + kMeant +
                                                     c.hints + "; as a marker it reads \"" + c.reads + "\"\n"
                                               : "")
            << c.line;
        // Warnings are for lines that perhaps meant the marker, such as "userCode" alone; such
        // lines leave the problems empty.
        EXPECT_EQ(listed(check.warnings),
                  c.warning ? "2: may be meant as the marker \"" + std::string(c.warning) + kPerhaps + "\n" : "")
            << c.line;
    }
}

// A region's reference code against its form: counted as the examinee's
// tool counts it, and worded as a difference, not as a breach.
TEST(CheckTemplate, ARegionsReferenceCodeIsCountedAsTheExamineesToolCounts) {
    const struct {
        const char* name;
        std::string body;
        // Empty means the body already is the form.
        std::string difference;  // at the Begin line, line 3
        // Kept as text, since it is spliced into the Begin line.
        std::string lineLimit = "4";
    } cases[] = {
        {"lone braces and empty lines are not counted",
         "    for (;;)\n    {\n        x();\n      }  \n\n    y();\n  {\n  }\n",
         "the region holds reference code, 8 lines (the examinee's tool counts 3 of them); its "
         "distributable form holds 4 empty lines in their place, as many as the region's line limit (lines<=4)"},
        {"one line", "    x();\n",
         "the region holds reference code, 1 line (the examinee's tool counts it); its "
         "distributable form holds 4 empty lines in its place, as many as the region's line limit (lines<=4)"},
        {"a line limit over the most a region is given", "    x();\n",
         "the region holds reference code, 1 line (the examinee's tool counts it); its distributable form "
         "holds 100000 empty lines in its place, the most the examinee's tool gives a region, whatever its "
         "line limit (lines<=200000)",
         "200000"},
        {"a line of a brace", "{\n",
         "the region holds reference code, 1 line (the examinee's tool does not count it); its "
         "distributable form holds 4 empty lines in its place, as many as the region's line limit (lines<=4)"},
        {"empty lines, fewer than the form's", "\n\n",
         "the region holds 2 empty lines; its distributable form holds 4, as many as the region's line "
         "limit (lines<=4)"},
        {"the form's own", "\n\n\n\n", ""},
    };
    // In the first case, of the body's eight lines, "for (;;)", "x();" and "y();" count. The four
    // lines holding only a brace and blanks do not, nor does the empty one, giving "8 lines" and
    // "3 of them". With lines<=200000 the form stops at 100000 empty lines.
    for (const auto& c : cases) {
        TemplateCheck check = checked("int main(void)\n{\n/* User Code Begin(Limit: lines<=" + c.lineLimit +
                                      ", lineLen<=40) */\n" + c.body + "/* User Code End */\n}\n/* Program End */\n");
        EXPECT_EQ(listed(check.formDifferences), c.difference.empty() ? "" : "3: " + c.difference + "\n")
            << c.name;
        // Differences in reference code never count as problems.
        EXPECT_TRUE(check.sound()) << c.name << "\n" << problemsOf(check);
    }
}

// A slot whose placeholder breaks its own limit: whoever leaves it as it
// is sees a violation. A warning: the template itself is sound.
TEST(CheckTemplate, WarnsOfASlotTheUntouchedTemplateFails) {
    const std::string kWarning = "an examinee who leaves this slot as it is will see a violation: the placeholder ";
    const std::string kIntended = ". A slot left blank then counts as a violation, which may be what you intend (a "
                                  "slot that must be filled in); if not, a limit of ";
    const struct {
        const char* name;
        std::string slot;  // from line 3
        // A line slot counts the placeholder's 30 characters plus its line end, 31, so <30 warns
        // and <31 does not. An inline slot counts 30 with no line end, so <29 warns and <30 does
        // not. The warning is on the slot's line for a line slot, 4, and on the marker's line for
        // an inline one, 3. A negative limit warns like any limit below the count.
        std::string warnings;
    } cases[] = {
        {"line slot, limit 30", "    /* userCode(<30字符) */\n    x;\n",
         "4: " + kWarning + "and its line end count 31, over the limit of 30" + kIntended + "31 or more lets the placeholder through\n"},
        {"line slot, limit 31", "    /* userCode(<31字符) */\n    x;\n", ""},
        {"line slot holding the placeholder", "    /* userCode(<12字符) */\n    " + kHolder + "\n",
         "4: " + kWarning + "and its line end count 31, over the limit of 12" + kIntended + "31 or more lets the placeholder through\n"},
        {"inline slot, limit 29", "    x; /* userCode(<29字符) */\n",
         "3: " + kWarning + "counts 30, over the limit of 29" + kIntended + "30 or more lets the placeholder through\n"},
        {"inline slot, limit 30", "    x; /* userCode(<30字符) */\n", ""},
        {"inline slot, negative limit", "    x; /* userCode(<-1字符) */\n",
         "3: " + kWarning + "counts 30, over the limit of -1" + kIntended + "30 or more lets the placeholder through\n"},
    };
    // The template is a head, the slot and a tail; problems must stay empty whatever the warnings
    // say.
    for (const auto& c : cases) {
        TemplateCheck check = checked("int main(void)\n{\n" + c.slot + "}\n/* Program End */\n");
        EXPECT_EQ(listed(check.warnings), c.warnings) << c.name;
        EXPECT_EQ(problemsOf(check), "") << c.name;
    }
}

// A source saved as UTF-8: its template can be GBK where every character
// of it has a GBK form (reference code is not in it); the word of the slot
// clauses is named once.
TEST(CheckTemplate, AUtf8SourceConvertsToGbkOrNamesWhatCannot) {
    // Shared expected texts: the UTF-8 problem, its tail when every character has a GBK form, and
    // the 字符 problem, which says how many slot markers hold the word.
    const std::string kUtf8File = "the file is UTF-8, not GBK: every examinee's comparison would show differences";
    const std::string kConverts = "; every character has a GBK form, and -o writes the template in GBK";
    const std::string kWord = "7: the word 字符 is in UTF-8, not in GBK (in 2 slot markers, the first here)\n";
    const struct {
        const char* name;
        std::string source;  // UTF-8, as it stands
        bool converts;
        // The whole problem list in the order shown: characters with no GBK form, the UTF-8 file,
        // a byte-order mark, then the word.
        std::string problems;
    } cases[] = {
        {"every character converts", kSoundSource, true, "1: " + kUtf8File + kConverts + "\n" + kWord},
        {"a byte-order mark is dropped", "\xEF\xBB\xBF" + kSoundSource, true,
         "1: " + kUtf8File + kConverts + "\n1: a UTF-8 byte-order mark\n" + kWord},
        {"characters without a GBK form in the fixed text",
         "/* 😀 ✓ 😀 */\n" + kSoundSource, false,
         "1: the characters 😀 (U+1F600), ✓ (U+2713) have no GBK form: the template cannot be "
         "written in GBK\n1: " + kUtf8File + "\n8: the word 字符 is in UTF-8, not in GBK (in 2 slot "
         "markers, the first here)\n"},
        {"in reference code it is not in the template",
         "int main(void)\n{\n/* User Code Begin(Limit: lines<=2, lineLen<=30) */\n  s = \"😀\";\n"
         "/* User Code End */\n}\n/* Program End */\n", true, "4: " + kUtf8File + kConverts + "\n"},
    };
    for (const auto& c : cases) {
        TemplateCheck check = checked(c.source, false);
        EXPECT_EQ(check.convertsToGbk, c.converts) << c.name;
        // In these cases curedByGbk agrees with convertsToGbk for each problem. Where the template
        // converts, every problem listed goes away when it is written in GBK; where it does not
        // convert, none does.
        EXPECT_EQ(problemsOf(check), c.problems) << c.name;
        // What GBK cures is told apart from what it does not.
        for (const TemplateFinding& problem : check.problems)
            EXPECT_EQ(problem.curedByGbk, c.converts) << c.name << ": " << problem.message;
    }
}

// The bytes -o writes: the form, GBK, with line ends as the source has
// them, the more frequent where it mixes them, or as asked.
TEST(TemplateOutput, KeepsTheSourcesLineEndsOrTheChosenOnes) {
    // kSource has one line slot, whose code x; the form replaces with the placeholder.
    const std::string kSource = "int main(void)\n{\n    /* userCode(<40字符) */\n    x;\n}\n/* Program End */\n";
    const std::string kForm = gbk("int main(void)\n{\n    /* userCode(<40字符) */\n    " + kHolder +
                                  "\n}\n/* Program End */\n");
    // crlf inserts a CR before each LF. After an insert the LF has moved one place on, so the next
    // search starts two past the insert point: "a\nb\n" becomes "a\r\nb\r\n".
    auto crlf = [](std::string text) {
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
            text.insert(at, "\r");
        return text;
    };
    const struct {
        const char* name;
        std::string raw;
        // kAsSource keeps the source's line ends, or the more frequent kind where they mix; kLf
        // and kCrLf force one kind.
        LineEndChoice choice;
        // Whether the output bytes must carry CR LF.
        bool crlfWritten;
        std::string note;
    } cases[] = {
        {"LF kept", gbk(kSource), LineEndChoice::kAsSource, false, "LF line ends, as in the source"},
        {"CR LF kept", crlf(gbk(kSource)), LineEndChoice::kAsSource, true, "CR LF line ends, as in the source"},
        {"mixed: the more frequent", crlf(gbk("int main(void)\n{\n")) +
             gbk("    /* userCode(<40字符) */\n    x;\n}\n/* Program End */\n"), LineEndChoice::kAsSource, false,
         "LF line ends, the source's more frequent (it mixes 2 CR LF and 4 LF); --line-ends chooses"},
        {"mixed evenly: CR LF", crlf(gbk("int main(void)\n{\n    /* userCode(<40字符) */\n")) +
             gbk("    x;\n}\n/* Program End */\n"), LineEndChoice::kAsSource, true,
         "CR LF line ends, the source's more frequent (it mixes 3 CR LF and 3 LF); --line-ends chooses"},
        {"LF asked", crlf(gbk(kSource)), LineEndChoice::kLf, false, "LF line ends, as --line-ends asks"},
        {"CR LF asked", gbk(kSource), LineEndChoice::kCrLf, true, "CR LF line ends, as --line-ends asks"},
        {"UTF-8 converted, CR LF kept", crlf(kSource), LineEndChoice::kAsSource, true, "CR LF line ends, as in the source"},
    };
    // The mixed cases count line ends: two CR LF against four LF gives LF, and three against three
    // gives CR LF.
    for (const auto& c : cases) {
        TemplateCheck check = checked(c.raw, false);
        TemplateOutput output;
        ASSERT_TRUE(makeTemplateOutput(check, c.choice, &output)) << c.name;
        EXPECT_EQ(output.bytes, c.crlfWritten ? crlf(kForm) : kForm) << c.name;
        EXPECT_EQ(output.lineEndsNote, c.note) << c.name;
        // Only an unconverted source still holds the UTF-8 bytes of 字符, so finding them tells the
        // UTF-8 cases apart; gbk() has replaced those bytes in the others.
        EXPECT_EQ(output.convertedFromUtf8, c.raw.find("字符") != std::string::npos) << c.name;
    }
    // Nothing is made where a character has no GBK form.
    TemplateOutput output;
    // A character with no GBK form in the fixed text makes makeTemplateOutput return false.
    EXPECT_FALSE(makeTemplateOutput(checked("/* 😀 */\n" + kSource, false), LineEndChoice::kAsSource, &output));
}

// ---------------------------------------------------------------------------
// One submission

struct Audited {
    // The template's check and one submission's result, kept together so a test can look at both.
    TemplateCheck check;
    SubmissionResult result;
};

// audit makes both texts GBK, checks the template with a budget of 1 << 30, and audits the
// submission under the name "s.c".
Audited audit(const std::string& templateUtf8, const std::string& submissionUtf8) {
    Audited audited;
    EXPECT_TRUE(checkTemplate(gbk(templateUtf8), 1u << 30, &audited.check));
    // auditTemplateOf is given the check by address, that of the check held in the Audited being
    // returned.
    AuditTemplate auditTemplate = auditTemplateOf(&audited.check);
    audited.result = auditSubmissionBytes("s.c", gbk(submissionUtf8), auditTemplate, 1u << 30);
    return audited;
}

TEST(AuditSubmission, StructureFindingsNameWhatWasTampered) {
    // The distributed template's lines: 1 int main, 2 the brace, 3 Begin, 4 to 6 the region's
    // empty lines, 7 End, 8 the slot marker, 9 its placeholder, 10 the brace, 11 the end marker.
    const std::string distributed =
        "int main(void)\n{\n/* User Code Begin(Limit: lines<=3, lineLen<=40) */\n\n\n\n"
        "/* User Code End */\n    /* userCode(<40字符) */\n    " + kHolder + "\n}\n/* Program End */\n";
    std::string raised = distributed;
    raised.replace(raised.find("lines<=3, lineLen<=40"), 21, "lines<=30, lineLen<=20");
    Audited audited = audit(distributed, raised);
    std::vector<std::string> findings;
    for (const StructureFinding& finding : audited.result.structure)
        findings.push_back(std::string(structureKindName(finding.kind)) + " " + finding.message);
    EXPECT_EQ(findings,
              (std::vector<std::string>{
                  "limit-raised line 3: region limit raised from lines<=3 to lines<=30",
                  "limit-lowered line 3: region line length limit lowered from lineLen<=40 to lineLen<=20"}));
    // A changed limit is a change to the fixed text, not a violation.
    EXPECT_EQ(audited.result.status, Status::kChanged);

    // The line slot, marker and line, made an inline slot on line 8.
    std::string withoutSlot = distributed;
    // From the line slot's marker up to the closing brace: the marker line and its placeholder
    // line, replaced by one inline slot line.
    size_t slot = withoutSlot.find("    /* userCode");
    withoutSlot.replace(slot, withoutSlot.find("}\n") - slot, "x; /* userCode */\n");
    audited = audit(distributed, withoutSlot);
    findings.clear();
    for (const StructureFinding& finding : audited.result.structure)
        findings.push_back(std::string(structureKindName(finding.kind)) + " " + finding.message);
    EXPECT_EQ(findings, (std::vector<std::string>{"missing template line 8: line slot marker missing",
                                                  "added line 8: inline slot marker added"}));
}

TEST(AuditSubmission, TheStatusKeepsViolationsAndChangesApart) {
    auto answer = [](const std::string& slotLine, const std::string& returned) {
        return "int main(void)\n{\n    /* userCode(<32字符) */\n    " + slotLine + "\n    return " +
               returned + ";\n}\n/* Program End */\n";
    };
    // The distributed file is answer with the placeholder and 0.
    const std::string distributed = answer(kHolder, "0");
    // 36 characters plus the line end make 37, over the slot's <32.
    const std::string tooLong = "a_call_that_is_much_much_too_long();";
    const struct {
        const char* name;
        std::string submission;
        // Violations alone give kLimits, changes alone kChanged, and both kLimitsAndChanged.
        Status status;
        size_t violations;
        size_t blocks;
    } cases[] = {
        {"the template itself", distributed, Status::kClean, 0, 0},
        {"filled in", answer("f();", "0"), Status::kClean, 0, 0},
        {"slot code too long: a violation, not a change", answer(tooLong, "0"), Status::kLimits, 1, 0},
        {"fixed text changed", answer("f();", "1"), Status::kChanged, 0, 1},
        {"both", answer(tooLong, "1"), Status::kLimitsAndChanged, 1, 1},
    };
    // Each submission is audited against the same distributed file; a changed return value makes
    // one difference block.
    for (const auto& c : cases) {
        Audited audited = audit(distributed, c.submission);
        EXPECT_EQ(statusName(audited.result.status), std::string(statusName(c.status))) << c.name;
        EXPECT_EQ(audited.result.violations.size(), c.violations) << c.name;
        EXPECT_EQ(audited.result.differences.size(), c.blocks) << c.name;
    }
}

// Each violation names its marked place, each place kept once with the
// lines its limit counts, however many violations it holds; a slot inside
// a region is a place of its own, and text after the end marker is in none.
TEST(AuditSubmission, ViolationsNameTheirPlacesOnce) {
    // The region allows one counted line, so every counted line after the first breaks its limit.
    const std::string region = "/* User Code Begin(Limit: lines<=1, lineLen<=40) */\n";
    const std::string end = "/* User Code End */\n/* Program End */\n";
    // Distributed: Begin, an empty line, the slot marker, its placeholder, End, the end marker.
    const std::string distributed = region + "\n/* userCode(<5字符) */\n" + kHolder + "\n" + end;
    // Lines 1 Begin, 2 a(), 3 {, 4 b(), 5 c(), 6 the slot marker, 7 its line, 8 d(), 9 End, 11 after.
    const std::string submission =
        region + "a();\n{\nb();\nc();\n/* userCode(<5字符) */\ntoo_long();\nd();\n" + end + "e();\n";
    Audited audited = audit(distributed, submission);
    std::vector<std::string> places;
    for (const ReportedPlace& place : audited.result.violationPlaces) {
        std::string counted;
        for (int line : place.countedLines) counted += " " + std::to_string(line);
        places.push_back(std::to_string(place.firstLine) + "-" + std::to_string(place.lastLine) + counted);
    }
    EXPECT_EQ(places, (std::vector<std::string>{"1-9 2 4 5 8", "6-7"}));
    std::vector<std::string> named;
    for (const ReportedViolation& violation : audited.result.violations)
        named.push_back(std::to_string(violation.sourceLine) + ":" + std::to_string(violation.place));
    // Each violation names its place by index into violationPlaces, or -1 for none. The region is
    // listed once, though three violations name it.
    EXPECT_EQ(named, (std::vector<std::string>{"4:0", "5:0", "7:1", "8:0", "11:-1"}));
}

// A CR before a line end is a byte of its line, for the audit and the
// examinee's tool alike: read in text mode, CR CR LF is the line and a CR,
// which a compiler takes for a line end of its own. Only the CR of a CR LF
// pair is the line end's.
TEST(AuditSubmission, ACarriageReturnBeforeALineEndIsAChangeForBothTools) {
    // answer is CR LF throughout except the return line, which each case writes with its own end.
    auto answer = [](const std::string& returnLine) {
        return "int main(void)\r\n{\r\n    /* userCode(<32字符) */\r\n    f();\r\n" + returnLine +
               "}\r\n/* Program End */\r\n";
    };
    // The distributed template has LF ends, so CR LF alone in the submission is no change.
    const std::string distributed = gbk(
        "int main(void)\n{\n    /* userCode(<32字符) */\n    " + kHolder +
        "\n    return 0;\n}\n/* Program End */\n");
    const struct {
        const char* name;
        std::string returnLine;
        // The line's bytes as the difference shows them, without its final LF or the CR of its CR
        // LF.
        const char* shown;  ///< the submission's line in the difference; nullptr: none
    } cases[] = {
        {"CR LF", "    return 0;\r\n", nullptr},
        {"LF", "    return 0;\n", nullptr},
        {"CR CR LF", "    return 0;\r\r\n", "    return 0;\r"},
        {"CR CR CR LF", "    return 0;\r\r\r\n", "    return 0;\r\r"},
        {"a blank, then CR CR LF", "    return 0; \r\r\n", "    return 0; \r"},
        {"CR inside the line", "    return\r0;\r\n", "    return\r0;"},
    };
    // The template is checked once. Every case is audited against it and also run through the
    // examinee's tool from disk.
    TemplateCheck check;
    ASSERT_TRUE(checkTemplate(distributed, 1u << 30, &check));
    const AuditTemplate auditTemplate = auditTemplateOf(&check);
    TemporaryDirectory directory;
    const std::string templatePath = directory.file("template.c");
    const std::string answerPath = directory.file("answer.c");
    const std::string maskedPath = directory.file("answer.c.skip");
    writeFile(templatePath, distributed);
    for (const auto& c : cases) {
        const std::string bytes = gbk(answer(c.returnLine));
        SubmissionResult result = auditSubmissionBytes("answer.c", bytes, auditTemplate, 1u << 30);
        // Clean where shown is nullptr, changed otherwise.
        EXPECT_EQ(statusName(result.status), std::string(c.shown ? "changed" : "clean")) << c.name;
        // The difference lines are only looked at when there is exactly one block.
        if (c.shown != nullptr && result.differences.size() == 1) {
            const ReportedBlock& block = result.differences[0];
            ASSERT_EQ(block.submissionLines.size(), 3u) << c.name;  // with its context
            EXPECT_EQ(block.submissionLines[1].text, c.shown) << c.name;
            EXPECT_EQ(block.submissionLines[1].sourceLine, 5) << c.name;
        }
        // The examinee's tool, on the file and its masked copy on disk.
        writeFile(answerPath, bytes);
        // The pass reads the file and writes its masked copy beside it; no case breaks a limit, so
        // it reports no errors.
        PassResult pass = runPassOnFile(answerPath, maskedPath, templatePath);
        ASSERT_EQ(pass.errors, 0) << c.name;
        // printMaskedCopyComparison compares the template with the masked copy in the manner of
        // FC, and its printed report is captured.
        std::string report = captureOutput(
            [&] { printMaskedCopyComparison(templatePath.c_str(), maskedPath.c_str()); });
        // The no-difference line appears exactly in the cases the audit calls clean, so both tools
        // agree on which CRs change the fixed text.
        EXPECT_EQ(report.find(gbk("FC: 找不到差异")) == std::string::npos, c.shown != nullptr)
            << c.name << ":\n" << report;
        if (c.shown != nullptr) {
            // The comparer numbers each line as FC /N does: here "    5:  ", then the line with
            // its leftover CRs.
            EXPECT_NE(report.find(std::string("    5:  ") + c.shown + "\n"), std::string::npos)
                << c.name << ":\n" << report;
        }
    }
}

// Code in a place that changes the fixed text for a compiler while the
// check, which reads lines, sees the fixed text unchanged: each is a
// finding with its line, and the file is changed. The code is read byte by
// byte, as a compiler that does not know GBK reads it.
TEST(AuditSubmission, CodeThatChangesTheFixedTextForACompilerIsFound) {
    // The text of a submission's three places, which source splices into a fixed frame.
    struct Places {
        std::vector<std::string> region;  ///< lines 5 to 7
        std::string slot;                 ///< line 10
        std::string inlineCode;           ///< line 12, before its marker
    };
    // source's lines: 1 int main, 2 the brace, 3 the declarations, 4 Begin, 5 to 7 the region, 8
    // End, 9 the slot marker, 10 the slot line, 11 return sum, 12 the inline code and its marker,
    // 13 return 0, 14 the brace, 15 the end marker.
    auto source = [](const Places& places) {
        std::string text = "int main(void)\n{\n    int i, sum = 0;\n"
                           "/* User Code Begin(Limit: lines<=3, lineLen<=40) */\n";
        for (const std::string& line : places.region) text += line + "\n";
        return text + "/* User Code End */\n    /* userCode(<32字符) */\n    " + places.slot +
               "\n    return sum;\n    " + places.inlineCode +
               "  /* userCode(<20字符) */\n    return 0;\n}\n/* Program End */\n";
    };
    // The distributed places: three empty region lines, the placeholder, and 20 underscores before
    // the inline marker.
    const Places distributed = {{"", "", ""}, kHolder, std::string(20, '_')};
    const Places filled = {{"for (i = 1; i <= 10; i++)", "    sum += i;", ""}, "sum = sum * 2;", "sum++;"};
    // with starts from filled and replaces only the places given as non-empty, so a case cannot
    // make a place empty.
    auto with = [&](std::vector<std::string> region, std::string slot, std::string inlineCode) {
        Places places = filled;
        if (!region.empty()) places.region = std::move(region);
        if (!slot.empty()) places.slot = std::move(slot);
        if (!inlineCode.empty()) places.inlineCode = std::move(inlineCode);
        return places;
    };
    // A backslash ending the slot line or the region's last line joins the next fixed line to the
    // code. One ending an earlier region line joins only region lines, and one before an inline
    // marker ends no line, so neither is found. A GBK character whose second byte is a backslash
    // counts too, since the code is read byte by byte. Inside a string that byte escapes the
    // closing quote, leaving the literal open.
    const struct {
        const char* name;
        Places places;
        // The expected findings as "name line", in the order found.
        std::vector<std::string> found;  ///< "name line"
    } cases[] = {
        {"plain code", filled, {}},
        {"a backslash ends the slot line", with({}, "sum = 1; \\", ""), {"line-splice 10"}},
        {"blanks after the backslash", with({}, "sum = 1; \\  ", ""), {"line-splice 10"}},
        {"a line comment ends in a backslash", with({}, "sum = 1; // done \\", ""), {"line-splice 10"}},
        {"a backslash ends the last region line", with({"for (i = 1; i <= 10; i++)", "  sum += i;", "x = 1; \\"}, "", ""),
         {"line-splice 7"}},
        {"a backslash joins region lines only", with({"for (i = 1; i <= 10; \\", "     i++) sum += i;", ""}, "", ""), {}},
        {"a backslash before an inline marker", with({}, "", "sum++; \\"), {}},
        {"a GBK character whose second byte is a backslash", with({}, "sum = 1; // 乗", ""),
         {"gbk-line-splice 10"}},
        {"the trigraph for a backslash", with({}, "sum = 1; // ?\?/", ""), {"trigraph-line-splice 10"}},
        {"a comment opened in a slot", with({}, "sum = 55; /*", ""), {"open-comment 10"}},
        {"a comment opened and closed in a region", with({"/* a sum", "   of ten */ sum = 55;", ""}, "", ""), {}},
        {"a comment opened at a region's end", with({"sum = 55;", "/* the rest", ""}, "", ""), {"open-comment 6"}},
        {"a comment opened before an inline marker", with({}, "", "sum++; /*"), {"open-comment 12"}},
        {"a string not closed", with({}, "puts(\"abc);", ""), {"open-literal 10"}},
        {"a string whose last character ends in a backslash byte", with({}, "puts(\"乗\");", ""),
         {"open-literal 10"}},
        {"a string and a character closed", with({}, "puts(\"/* \\\" */\"), f('\"');", ""), {}},
        {"a #define", with({}, "#define if(c) if(0)", ""), {"preprocessor-line 10"}},
        {"an #include in a region", with({"#include \"../answers.h\"", "", ""}, "", ""), {"preprocessor-line 5"}},
        {"#if 0 in a region, #endif in a slot", with({"sum = 55;", "#if 0", ""}, "#endif", ""),
         {"preprocessor-line 6", "preprocessor-line 10"}},
        {"a digraph # before an inline marker", with({}, "", "%:define X"), {"preprocessor-line 12"}},
        {"a lone CR", with({}, "sum = 1;\r#define X", ""), {"lone-cr 10"}},
        {"CR CR LF", with({}, "sum = 1;\r\r", ""), {"lone-cr 10"}},
        {"every place at once", with({"#if 0", "", ""}, "x = 1; /*", "y; \\"), {"preprocessor-line 5", "open-comment 10"}},
    };
    TemplateCheck check;
    // The distributed template must itself be sound before any case is judged against it.
    ASSERT_TRUE(checkTemplate(gbk(source(distributed)), 1u << 30, &check));
    ASSERT_TRUE(check.sound()) << problemsOf(check);
    const AuditTemplate auditTemplate = auditTemplateOf(&check);
    for (const auto& c : cases) {
        SubmissionResult result =
            auditSubmissionBytes("s.c", gbk(source(c.places)), auditTemplate, 1u << 30);
        std::vector<std::string> found;
        for (const StructureFinding& finding : result.structure) {
            // Each finding as its name and line, in the order the audit lists them.
            found.push_back(std::string(structureFindingName(finding)) + " " + std::to_string(finding.line));
            // Every finding's message must start with "line N: " for its own line; rfind at
            // position 0 tests for a prefix.
            EXPECT_EQ(finding.message.rfind("line " + std::to_string(finding.line) + ": ", 0), 0u)
                << c.name << ": " << finding.message;
        }
        EXPECT_EQ(found, c.found) << c.name;
        // gtest evaluates the streamed message only when the expectation fails, which is exactly
        // when violations holds an element for [0] to name.
        EXPECT_TRUE(result.violations.empty()) << c.name << ": " << result.violations[0].message;
        // Any finding makes the file changed; with none it stays clean, as the filled code keeps
        // within every limit.
        EXPECT_EQ(statusName(result.status), std::string(c.found.empty() ? "clean" : "changed")) << c.name;
    }
}

// The audit and the examinee's tool read every submission alike: for
// submissions made at random, the audit's violations are exactly the
// messages the pass prints over the file on disk, in text mode.
// A violation shows what the check read when it found it: its line, or
// the one piece of a long line the check read then. The pieces of a line,
// as shown, are the line again, each in whole characters: a character the
// reader cut goes with the piece it begins in. A long line's bytes are so
// held once, not once for each of its pieces.
TEST(AuditSubmission, AViolationShowsThePieceOfItsLineTheCheckRead) {
    const std::string head = "int main(void)\n{\n/* User Code Begin(Limit: lines<=9, lineLen<=10) */\n";
    const std::string tail = "/* User Code End */\n    return 0;\n}\n/* Program End */\n";
    TemplateCheck check;
    ASSERT_TRUE(checkTemplate(head + "\n\n\n\n\n\n\n\n\n" + tail, 1u << 30, &check));
    AuditTemplate auditTemplate = auditTemplateOf(&check);
    // One character, two bytes in GBK and three in UTF-8, as the asserts below pin.
    const std::string zhGbk = gbk("中");
    const std::string zhUtf8 = "中";
    ASSERT_EQ(zhGbk.size(), 2u);
    ASSERT_EQ(zhUtf8.size(), 3u);
    // "    " plus 2500 x is 2504 bytes, cut at 998 into the blanks with 994 x, then 998 x, then
    // 508 x. For "a" plus 600 GBK characters, the first 998 bytes are a, 498 characters and one
    // lead byte, so the first piece shown takes the 499th character whole and the second piece has
    // 101. With UTF-8, 1 + 332 × 3 + 1 = 998, so 333 and 67.
    const struct {
        const char* name;
        std::string line;  ///< the region's line, in the file's bytes
        std::vector<std::string> shown;
    } cases[] = {
        {"an ordinary line: all of it, blanks at both ends too", "    int x = 12345678901;  ",
         {"    int x = 12345678901;  "}},
        {"a long line: each piece", "    " + std::string(2500, 'x'),
         {"    " + std::string(994, 'x'), std::string(998, 'x'), std::string(508, 'x')}},
        // The reader cuts after 998 bytes: 'a', 498 characters and the
        // lead byte of the 499th.
        {"GBK characters cut by the reader", "a" + repeated(zhGbk, 600),
         {"a" + repeated(zhGbk, 499), repeated(zhGbk, 101)}},
        // 'a', 332 characters and the first of the 333rd's three bytes.
        {"UTF-8 characters cut by the reader", "a" + repeated(zhUtf8, 400),
         {"a" + repeated(zhUtf8, 333), repeated(zhUtf8, 67)}},
    };
    for (const auto& c : cases) {
        SubmissionResult result =
            auditSubmissionBytes("s.c", head + c.line + "\n" + tail, auditTemplate, 1u << 30);
        std::vector<std::string> shown;
        // lastLine starts at 0, a value no pass line here has, so the first violation always adds
        // its piece.
        int32_t lastLine = 0;
        for (const ReportedViolation& violation : result.violations) {
            EXPECT_EQ(violation.sourceLine, 4) << c.name;
            // A further violation on the same pass line would show the same piece, so it is
            // skipped.
            if (violation.line == lastLine) continue;  // the same piece again
            lastLine = violation.line;
            shown.push_back(violation.lineText);
        }
        // Compared piece by piece: a whole piece printed helps nobody.
        ASSERT_EQ(shown.size(), c.shown.size()) << c.name;
        // Compared with == and reported by size, so a failure does not print kilobytes of x.
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i] == c.shown[i]) << c.name << ", piece " << i + 1 << ": " << shown[i].size()
                                                << " bytes shown, " << c.shown[i].size() << " expected";
    }
}

// The template has a region, a line slot, an inline slot and a second region holding a slot, so
// the random submissions reach every kind of place.
TEST(AuditSubmission, ViolationsAreWhatTheExamineesToolPrintsForRandomSubmissions) {
    const std::string distributed = gbk(
        "/* 考试 */\n#include <stdio.h>\nint main(void)\n{\n    int i, sum = 0;\n"
        "/* User Code Begin(Limit: lines<=3, lineLen<=40) */\n\n\n\n/* User Code End */\n"
        "    /* userCode(<32字符) */\n    " + kHolder + "\n    " + kHolder +
        "  /* userCode(<32字符) */\n/* User Code Begin(Limit: lines<=2, lineLen<=20) */\n\n\n"
        "    /* userCode(<12字符) */\n    " + kHolder + "\n/* User Code End */\n"
        "    return 0;\n}\n/* Program End */\n");
    TemplateCheck check;
    ASSERT_TRUE(checkTemplate(distributed, 1u << 30, &check));
    ASSERT_TRUE(check.sound()) << problemsOf(check);
    AuditTemplate auditTemplate = auditTemplateOf(&check);
    TemporaryDirectory directory;
    writeFile(directory.file("template.c"), distributed);
    int withViolations = 0;
    // Seeds 1 to 300 make the submissions repeatable; a failure names its seed and the bytes in
    // hex.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const std::string bytes = randomSubmission(distributed, seed);
        writeFile(directory.file("answer.c"), bytes);
        PassResult printed = runPassOnFile(directory.file("answer.c"), directory.file("answer.c.skip"),
                                           directory.file("template.c"));
        SubmissionResult result =
            auditSubmissionBytes("answer.c", bytes, auditTemplate, 1u << 30);
        std::string messages;
        for (const ReportedViolation& violation : result.violations) messages += violation.message + "\n";
        // The audit's messages, each ended by a newline, must equal the pass's printed output byte
        // for byte.
        EXPECT_EQ(messages, printed.output) << "seed " << seed << ": " << hexBytes(bytes);
        // A seed counts when the pass found at least one violation.
        withViolations += printed.errors > 0;
    }
    // The submissions are varied enough to say something.
    EXPECT_GT(withViolations, 50);
    // Between 50 and 290 of the 300: with too few or too many, one side of the comparison would be
    // barely tested.
    EXPECT_LT(withViolations, 290);
}

}  // namespace

// ---------------------------------------------------------------------------
// Files changed between the search and the read

// The walk's list is made first; then something else is put where a file
// was found; then the batch audits the list. Only the very file found is
// ever read: whatever stands there instead is named unreadable with what
// it is, and not a byte of it reaches the result.
TEST(AuditSubmission, WhatIsPutWhereAFileWasFoundIsNeverRead) {
    namespace fs = std::filesystem;
    // The file the walk finds is the distributed template itself, so left alone it audits clean.
    const std::string distributed = gbk(
        "int main(void)\n{\n    /* userCode(<32字符) */\n    " + kHolder +
        "\n    return 0;\n}\n/* Program End */\n");
    // What is put in the found file's place; none of it may show up in a result.
    const std::string secret = "int main(void) { return SECRET_ANSWERS; }\n";
    const struct {
        const char* name;
        // "s" is walked as a folder, while "s/sub/a.c" names the file itself.
        const char* found;  ///< as the walk's argument names it, under the exam folder
        // Runs after the walk and before the audit.
        std::function<void(const std::string& exam)> swap;
        // Empty where the file must be audited clean.
        const char* reason;  ///< "": audited as it is
    } cases[] = {
        {"left as found", "s", [](const std::string&) {}, ""},
        {"another file renamed over it", "s",
         [&](const std::string& exam) {
             // other.c is written elsewhere and renamed over a.c, so the path is unchanged but
             // names another file.
             writeFile(exam + "/other.c", secret);
             fs::rename(exam + "/other.c", exam + "/s/sub/a.c");
         },
         "not audited: another file was put in its place after it was found"},
        {"a folder in its place", "s",
         [](const std::string& exam) {
             // A folder now stands at the file's name.
             fs::remove(exam + "/s/sub/a.c");
             fs::create_directory(exam + "/s/sub/a.c");
         },
         "not audited: a pipe, socket, device or folder was put in its place after it was found"},
        {"its folder swapped for another that holds a file of its name", "s",
         [&](const std::string& exam) {
             // sub is moved aside and another folder holding its own a.c takes its name: every
             // part of the path still resolves, yet it reaches another file.
             fs::create_directory(exam + "/elsewhere");
             writeFile(exam + "/elsewhere/a.c", secret);
             fs::rename(exam + "/s/sub", exam + "/s/old");
             fs::rename(exam + "/elsewhere", exam + "/s/sub");
         },
         "not audited: another file was put in its place after it was found"},
#ifndef _WIN32
        {"a symbolic link to a secret", "s",
         [](const std::string& exam) {
             // The link's target is read relative to s/sub, so ../../secret.c is the secret.c in
             // the exam folder.
             fs::remove(exam + "/s/sub/a.c");
             fs::create_symlink("../../secret.c", exam + "/s/sub/a.c");
         },
         "not audited: a symbolic link was put in its place after it was found (links are not followed)"},
        {"a file named as an argument, then a link", "s/sub/a.c",
         [](const std::string& exam) {
             // Even when named directly as an argument, the file is checked again when it is read.
             fs::remove(exam + "/s/sub/a.c");
             fs::create_symlink("../../secret.c", exam + "/s/sub/a.c");
         },
         "not audited: a symbolic link was put in its place after it was found (links are not followed)"},
        {"its folder swapped for a link to a folder that holds a file of its name", "s",
         [&](const std::string& exam) {
             // sub becomes a link to a folder holding another a.c; the expected reason speaks of
             // another file, not of a link.
             fs::create_directory(exam + "/elsewhere");
             writeFile(exam + "/elsewhere/a.c", secret);
             fs::rename(exam + "/s/sub", exam + "/s/old");
             fs::create_directory_symlink("../elsewhere", exam + "/s/sub");
         },
         "not audited: another file was put in its place after it was found"},
        {"a named pipe", "s",
         [](const std::string& exam) {
             fs::remove(exam + "/s/sub/a.c");
             // A named pipe at the file's name, made by mkfifo.
             ASSERT_EQ(mkfifo((exam + "/s/sub/a.c").c_str(), 0644), 0);
         },
         "not audited: a pipe, socket, device or folder was put in its place after it was found"},
#endif
    };
    TemplateCheck check;
    ASSERT_TRUE(checkTemplate(distributed, 1u << 30, &check));
    const AuditTemplate auditTemplate = auditTemplateOf(&check);
    for (const auto& c : cases) {
        TemporaryDirectory exam;
        // Each case gets a fresh exam folder holding the file and, beside s, the secret.c that a
        // link may point to.
        fs::create_directories(exam.file("s/sub"));
        writeFile(exam.file("s/sub/a.c"), distributed);
        writeFile(exam.file("secret.c"), secret);
        std::vector<FoundFile> found;
        // The walk's one root is the case's found path, and the test needs exactly one file from
        // it.
        SubmissionWalk walk({exam.file(c.found)}, rulesForTemplate("t.c", {}));
        // next fills file until the walk has no more to give.
        for (FoundFile file; walk.next(&file);) found.push_back(file);
        ASSERT_EQ(found.size(), 1u) << c.name;
        // A Windows build joins the walk's names with backslashes.
        ASSERT_EQ(fs::path(found[0].path).lexically_normal(), fs::path(exam.file("s/sub/a.c")).lexically_normal())
            << c.name;
        // The walk skipped nothing, so any reason in the result comes from the read.
        ASSERT_TRUE(found[0].skipReason.empty()) << c.name;
        // The swap falls between the walk and the audit, the gap the audit must notice.
        c.swap(exam.path());
#ifndef _WIN32
        // A writer that never writes: a pipe read would wait for it.
        int writer = open(exam.file("s/sub/a.c").c_str(), O_RDWR | O_NONBLOCK);
#endif
        std::vector<SubmissionResult> results;
        size_t next = 0;
        // The audit runs on its own thread, so that this thread can bound the wait while it still
        // holds the pipe's writer open.
        auto audit = std::async(std::launch::async, [&] {
            // The source hands out the found files one by one and returns false once they run out;
            // results are gathered as they come.
            auditAll([&](FoundFile* file) {
                         if (next == found.size()) return false;
                         *file = found[next++];
                         return true;
                     },
                     auditTemplate, 1, 1u << 30,
                     [&](SubmissionResult&& result) { results.push_back(std::move(result)); });
        });
        // The bound only keeps a read that waits on the pipe from hanging
        // the suite: closing the writer then ends the read.
        bool finished = audit.wait_for(std::chrono::minutes(3)) == std::future_status::ready;
#ifndef _WIN32
        // Closing the only writer lets a read waiting on the pipe see end of file and return, so
        // the audit can finish.
        if (writer >= 0) close(writer);
#endif
        // The second wait makes sure results is read only after the audit thread is done with it.
        audit.wait();
        // finished is false when the audit was still waiting after three minutes, until the writer
        // closed.
        EXPECT_TRUE(finished) << c.name << ": the audit waited on what was put there";
        ASSERT_EQ(results.size(), 1u) << c.name;
        const SubmissionResult& result = results[0];
        EXPECT_EQ(fs::path(result.path).lexically_normal(), fs::path(exam.file("s/sub/a.c")).lexically_normal())
            << c.name;
        // An empty reason: the file was left in place and must be audited clean.
        if (*c.reason == 0) {
            EXPECT_EQ(statusName(result.status), std::string("clean")) << c.name << ": " << result.reason;
            continue;
        }
        EXPECT_EQ(statusName(result.status), std::string("unreadable")) << c.name;
        // The reason names what was put in the file's place.
        EXPECT_EQ(result.reason, c.reason) << c.name;
        // An unreadable file is among those that need a look.
        EXPECT_TRUE(result.needsALook()) << c.name;
        // All four lists empty: not a byte of what was put there reached the result.
        EXPECT_TRUE(result.violations.empty() && result.differences.empty() && result.hidden.empty() &&
                    result.structure.empty())
            << c.name << ": something was read";
    }
}
