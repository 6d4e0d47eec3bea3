// The check-and-mask pass over small answer files: the messages printed,
// the error count and the masked copy, each compared whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/pass.h"
#include "model/violation_messages.h"
#include "platform/text_file.h"
#include "pass_runner.h"
#include "test_support.h"

namespace {

// Writes the answer and an empty template into a fresh temporary directory, then runs the pass as
// the driver does, with the masked copy going to answer.c.skip beside the answer.
PassResult runPassOn(const std::string& answerBytes) {
    TemporaryDirectory directory;
    std::string answerPath = directory.file("answer.c");
    std::string templatePath = directory.file("template.c");
    writeFile(answerPath, answerBytes);
    writeFile(templatePath, "");
    return runPassOnFile(answerPath, directory.file("answer.c.skip"), templatePath);
}

// One answer and everything expected of it: the printed messages, the masked copy written with LF
// line ends, and the error count.
struct PassCase {
    const char* name;
    std::string answer;
    std::string output;
    std::string masked;
    int errors;
};

// The expected masked copy goes through platformText first, because the copy read back from disk
// has the platform's line ends rather than plain LF.
void expectCases(const PassCase* begin, const PassCase* end) {
    for (const PassCase* c = begin; c != end; ++c) {
        PassResult result = runPassOn(c->answer);
        EXPECT_EQ(result.output, c->output) << c->name;
        EXPECT_EQ(result.masked, platformText(c->masked)) << c->name;
        EXPECT_EQ(result.errors, c->errors) << c->name;
    }
}

// The end marker counts only at the start of a line's text, after any indentation, and only in
// this exact spelling. Blank lines after it are dropped silently, except a blank last line without
// a newline. Every other line after it, a second marker included, is left out and reported. A NUL
// ends what is read of a line, its newline too, so ab and ef join.
TEST(RunPass, PlainLinesAndTheEndMarker) {
    const PassCase cases[] = {
        {"empty answer", "", "", "", 0},
        {"plain lines trimmed", "int a;  \n\tb();\t\n", "", "int a;\n\tb();\n", 0},
        {"plain last line without newline", "a\nb  ", "", "a\nb", 0},
        {"end marker written last",
         "a\n/* Program End */\n\n   \n\t\n", "", "a\n/* Program End */\n", 0},
        {"code after the end marker",
         "a\n/* Program End */\n}\nx\n", afterEndMessage(3) + afterEndMessage(4), "a\n/* Program End */\n", 2},
        {"second end marker is added code",
         "/* Program End */\n/* Program End */\n", afterEndMessage(2), "/* Program End */\n", 1},
        {"blank last line without newline after the end",
         "/* Program End */\n  ", afterEndMessage(2), "/* Program End */\n", 1},
        {"end marker only at the start of the text",
         "x = 1; /* Program End */\n", "", "x = 1; /* Program End */\n", 0},
        {"end marker keeps its indentation",
         "    /* Program End */  \nz\n", afterEndMessage(2), "    /* Program End */\n", 1},
        {"end marker without newline", "a\n/* Program End", "", "a\n/* Program End", 0},
        {"no markers by other spellings",
         "/* user code */\n/*userCode\n/* Program end\n", "",
         "/* user code */\n/*userCode\n/* Program end\n", 0},
        {"nul cuts a plain line", std::string("ab\0cd\nef\n", 9), "", "abef\n", 0},
        {"crlf answer", "a \r\n/* Program End */\r\n\r\n", "", "a\n/* Program End */\n", 0},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// Region lines are measured after their indentation, newline included, and empty lines and lines
// holding only a brace are not counted. The masked copy replaces the region with as many empty
// lines as its line limit, or with three when the Begin lacks a full clause.
TEST(RunPass, RegionsCountAndMeasureTheirLines) {
    const std::string begin = "/* User Code Begin(Limit: lines<=2, lineLen<=10) */\n";
    const std::string head = std::string(9, '\n');  // the Begin line is line 10
    const PassCase cases[] = {
        {"region example",
         head + begin + "a = 1;\n{\nb = 2;\nc = 3;\n    total = total + 1;\n/* User Code End */\n",
         tooManyMessage(14, 2, 3) + tooManyMessage(15, 2, 4) + tooLongMessage(15, 10, 19),
         head + begin + "\n\n/* User Code End */\n", 3},
        {"region within its limits", begin + "a;\n\n}\n{\nb;\n/* User Code End */\nc\n", "",
         begin + "\n\n/* User Code End */\nc\n", 0},
        {"counted brace lines", begin + "{ x = 1;\n};\n}", tooManyMessage(4, 2, 3), begin + "\n\n", 1},
        {"10 bytes with newline pass, 11 fail",
         begin + "123456789\n" + "1234567890" + "\n", tooLongMessage(3, 10, 11), begin + "\n\n", 1},
        {"last line without newline measured without it", begin + "1234567890", "",
         begin + "\n\n", 0},
        {"indentation is not measured", begin + "\t\t        123456789\n", "", begin + "\n\n", 0},
        {"begin without clause takes anything",
         "/* User Code Begin */\n" + std::string(50, 'x') + "\na\nb\nc\n/* User Code End */\n", "",
         "/* User Code Begin */\n\n\n\n/* User Code End */\n", 0},
        {"one integer counts as no clause",
         "/* User Code Begin(Limit: lines<=0) */\nx\n/* User Code End */\n", "",
         "/* User Code Begin(Limit: lines<=0) */\n\n\n\n/* User Code End */\n", 0},
        {"zero lines writes none and takes any",
         "/* User Code Begin(Limit: lines<=0, lineLen<=80) */\n" + std::string(100, 'y') +
             "\n/* User Code End */\n",
         "", "/* User Code Begin(Limit: lines<=0, lineLen<=80) */\n/* User Code End */\n", 0},
        {"negative lines writes none",
         "/* User Code Begin(Limit: lines<=-3, lineLen<=1) */\nabc\n", "",
         "/* User Code Begin(Limit: lines<=-3, lineLen<=1) */\n", 0},
        {"begin inside a region restarts it",
         begin + "a\nb\n" + begin + "c\nd\ne\n/* User Code End */\n", tooManyMessage(7, 2, 3),
         begin + "\n\n" + begin + "\n\n/* User Code End */\n", 1},
        {"end outside a region copied", "  /* User Code End */  \n", "",
         "  /* User Code End */\n", 0},
        {"end marker inside a region",
         begin + "a\n/* Program End */\n", "", begin + "\n\n/* Program End */\n", 0},
        {"empty text after a nul is counted", begin + std::string("\0a\nb\nc\n", 7),
         tooManyMessage(4, 2, 3), begin + "\n\n", 1},
        {"a line limit at the cap writes it whole",
         "/* User Code Begin(Limit: lines<=100000, lineLen<=9) */\n", "",
         "/* User Code Begin(Limit: lines<=100000, lineLen<=9) */\n" + std::string(100000, '\n'), 0},
        {"a line limit over the cap writes the cap, and still counts to the limit",
         "/* User Code Begin(Limit: lines<=2147483647, lineLen<=2) */\nabc\n", tooLongMessage(2, 2, 4),
         "/* User Code Begin(Limit: lines<=2147483647, lineLen<=2) */\n" + std::string(100000, '\n'),
         1},
        {"an overflowing limit wraps before the cap",
         "/* User Code Begin(Limit: lines<=4294967298, lineLen<=9) */\na\nb\nc\n",
         tooManyMessage(4, 2, 3),
         "/* User Code Begin(Limit: lines<=4294967298, lineLen<=9) */\n\n\n", 1},
    };
    // A line limit of zero or below writes no empty lines and checks no length. A limit over the
    // 100000 cap writes 100000 but still counts against its own value, and 4294967298 wraps to 2.
    // A second Begin restarts the count, and a Program End ends the region. A bare brace that ends
    // the file is counted, and so is a line emptied by a NUL.
    expectCases(std::begin(cases), std::end(cases));
}

// A line slot's next line is replaced by its indentation and kHolder, or by kHolder alone when
// blank. Its length, newline included, may reach the number after <. With 20, a line of 19 bytes
// and a newline passes, while 20 bytes and a newline fail. A failing line is left out of the
// masked copy.
TEST(RunPass, LineSlotsReplaceTheNextLine) {
    const std::string marker = gbk("    /* userCode(<20字符) */\n");
    const PassCase cases[] = {
        {"slot line replaced", "a\n" + marker + "    x = f(a);\nb\n", "",
         "a\n" + marker + "    " + kHolder + "\nb\n", 0},
        {"19 bytes and newline pass", marker + "\t" + std::string(19, 'x') + "\n", "",
         marker + "\t" + kHolder + "\n", 0},
        {"20 bytes and newline fail", marker + "\t" + std::string(20, 'x') + "\nz\n",
         tooLongMessage(2, 20, 21), marker + "z\n", 1},
        {"20 bytes without newline pass", marker + std::string(20, 'x'), "",
         marker + kHolder + "\n", 0},
        {"21 bytes without newline fail", marker + std::string(21, 'x'), tooLongMessage(2, 20, 21),
         marker, 1},
        {"slot without limit takes anything",
         "/* userCode: fill in */\n" + std::string(500, 'q') + "\n", "",
         "/* userCode: fill in */\n" + kHolder + "\n", 0},
        {"marker on the last line ends the pass", "a\n" + marker, "", "a\n" + marker, 0},
        {"marker without newline on the last line", "a\n/* userCode */", "", "a\n/* userCode */", 0},
        {"end marker on the slot line is replaced",
         marker + "  /* Program End */\nx\n", "", marker + "  " + kHolder + "\nx\n", 0},
        {"region marker on the slot line is replaced",
         "/* userCode */\n/* User Code Begin */\nx\n", "",
         "/* userCode */\n" + kHolder + "\nx\n", 0},
        {"blank slot line keeps no indentation", "/* userCode(<1 */\n   \n", "",
         "/* userCode(<1 */\n" + kHolder + "\n", 0},
        {"slot line numbers count",
         "/* userCode(<2 */\nabc\n/* userCode(<2 */\nd\n/* Program End */\nx\n",
         tooLongMessage(2, 2, 4) + afterEndMessage(6), "/* userCode(<2 */\n/* userCode(<2 */\n" + kHolder +
                                             "\n/* Program End */\n",
         2},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// An inline slot's code is whatever comes before the line's first marker, with trailing blanks
// cut. The masked copy keeps the indentation, then writes kHolder, two spaces and the rest of the
// line from the marker on. Code over the limit, 11 bytes against 10, leaves the whole line out.
TEST(RunPass, InlineSlotsReplaceTheCodeBeforeTheMarker) {
    const std::string marker = gbk("/* userCode(<10字符) */");
    const PassCase cases[] = {
        {"inline example", "    y = a*b;   " + marker + "\n", "",
         "    " + kHolder + "  " + marker + "\n", 0},
        {"code of exactly the limit", "\t1234567890 " + marker + "\n", "",
         "\t" + kHolder + "  " + marker + "\n", 0},
        {"one byte longer", "\t12345678901 \t" + marker + "\nnext\n", tooLongMessage(1, 10, 11),
         "next\n", 1},
        {"without clause no measure", std::string(80, 'w') + "/* userCode */  \n", "",
         kHolder + "  /* userCode */\n", 0},
        {"without newline", "x " + marker, "", kHolder + "  " + marker, 0},
        {"first marker is used", "a /* userCode(<1 */ b /* userCode(<99 */\n", "",
         kHolder + "  /* userCode(<1 */ b /* userCode(<99 */\n", 0},
        {"limit from the first marker only", "ab /* userCode(<1 */ /* userCode(<99 */\n",
         tooLongMessage(1, 1, 2), "", 1},
    };
    // Only the line's first marker sets both the cut and the limit, so ab fails against a limit of
    // 1 even though a later marker allows 99.
    expectCases(std::begin(cases), std::end(cases));
}

TEST(RunPass, SlotsInsideRegions) {
    const std::string begin = "/* User Code Begin(Limit: lines<=1, lineLen<=5) */\n";
    const PassCase cases[] = {
        {"slot lines are not region lines",
         begin + "/* userCode */\nlong long line\nab\ncd /* userCode */\n/* User Code End */\n", "",
         begin + "\n/* userCode */\n" + kHolder + "\n" + kHolder +
             "  /* userCode */\n/* User Code End */\n",
         0},
        {"a slot's limit replaces the region's length limit",
         begin + "/* userCode(<50 */\nx\n" + std::string(40, 'r') + "\n/* User Code End */\n", "",
         begin + "\n/* userCode(<50 */\n" + kHolder + "\n/* User Code End */\n", 0},
        {"and a smaller one applies too",
         begin + "/* userCode(<2 */\nx\nabc\n/* User Code End */\n", tooLongMessage(4, 2, 4),
         begin + "\n/* userCode(<2 */\n" + kHolder + "\n/* User Code End */\n", 1},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// The count takes in the slot's line and the last line without a newline.
TEST(RunPass, CountsEveryLineIncludingSlotLines) {
    PassResult result = runPassOn("a\n/* userCode */\nb\nc");
    EXPECT_EQ(result.lines, 4);
}

// ---------------------------------------------------------------------------
// The pass with an observer, reading and writing memory

struct Observed {
    std::string violations;                 // each "line: message"
    std::vector<std::string> lineReads;     // "line@answer>masked"
    std::vector<std::string> markers;       // "kind line values [limits] empty"
    std::vector<int32_t> leftOut;           // lines the examinee's masked copy leaves out
    std::string masked;
    int errors = 0;
};

// The sink the masked copy is written through: it appends each chunk to the string that text
// points to and always reports success.
bool appendTo(void* text, const char* bytes, size_t length) {
    static_cast<std::string*>(text)->append(bytes, length);
    return true;
}

// Runs the pass from memory into a string, with an observer that records violations, line reads,
// markers and left-out lines. The input and output are static and reused by every call. With an
// observer set, the pass must print nothing itself.
Observed observePass(const std::string& answer, bool fixedFormsAlways) {
    static TextInput input;
    static TextOutput output;
    Observed observed;
    // The callbacks in order are violations, line reads, markers, no code callback, and left-out
    // lines; each casts the context back to observed.
    PassObserver observer = {
        &observed,
        [](void* context, int32_t line, const char* message, size_t length) {
            static_cast<Observed*>(context)->violations +=
                std::to_string(line) + ": " + std::string(message, length);
        },
        [](void* context, int32_t line, uint64_t answerOffset, uint64_t maskedOffset) {
            // The sentinel kEndLineWrittenLast, given in place of an answer offset, prints as
            // last.
            std::string offset = answerOffset == kEndLineWrittenLast ? "last" : std::to_string(answerOffset);
            static_cast<Observed*>(context)->lineReads.push_back(
                std::to_string(line) + "@" + offset + ">" + std::to_string(maskedOffset));
        },
        [](void* context, const MarkerEvent* event) {
            std::string text = std::to_string(event->kind) + " " + std::to_string(event->lineNumber) +
                               " " + std::to_string(event->clauseValues);
            for (int i = 0; i < event->clauseValues; ++i) text += " " + std::to_string(event->limits[i]);
            text += " " + std::to_string(event->emptyLinesWritten);
            static_cast<Observed*>(context)->markers.push_back(text);
        },
        nullptr,
        [](void* context, int32_t line) { static_cast<Observed*>(context)->leftOut.push_back(line); },
    };
    openTextInputFromMemory(&input, answer.data(), answer.size());
    openSinkOutput(&output, appendTo, &observed.masked);
    // fixedFormsAlways decides whether a slot's code that breaks its limit is still replaced by
    // kHolder in the masked copy.
    const PassOptions options = {&observer, fixedFormsAlways};
    PassOutcome outcome = {0, 0};
    std::string printed = captureOutput([&] { outcome = runPass(&input, &output, &options); });
    EXPECT_TRUE(closeTextOutput(&output));
    EXPECT_EQ(printed, "") << "an observed pass prints nothing";
    observed.errors = outcome.errorCount;
    return observed;
}

TEST(ObservedPass, ToldOfEveryLineMarkerAndViolation) {
    const std::string answer = gbk("a\n/* userCode(<3字符) */\n  toolong\n") +
                               "/* User Code Begin(Limit: lines<=1, lineLen<=80) */\nx\ny\n"
                               "/* User Code End */\n/* Program End */\nz\n"
                               "q = 1; /* userCode(<2 */\n";
    Observed observed = observePass(answer, false);
    EXPECT_EQ(observed.violations, "3: " + tooLongMessage(3, 3, 8) + "6: " + tooManyMessage(6, 1, 2) +
                                       "9: " + afterEndMessage(9) + "10: " + afterEndMessage(10));
    EXPECT_EQ(observed.errors, 4);
    const size_t marker = gbk("/* userCode(<3字符) */\n").size();
    const size_t begin = 52;  // the Begin line and its newline
    EXPECT_EQ(observed.lineReads,
              (std::vector<std::string>{
                  "1@0>0", "2@2>2", "3@" + std::to_string(2 + marker) + ">" + std::to_string(2 + marker),
                  "4@" + std::to_string(12 + marker) + ">" + std::to_string(2 + marker),
                  "5@" + std::to_string(12 + marker + begin) + ">" + std::to_string(2 + marker + begin + 1),
                  "6@" + std::to_string(14 + marker + begin) + ">" + std::to_string(2 + marker + begin + 1),
                  "7@" + std::to_string(16 + marker + begin) + ">" + std::to_string(2 + marker + begin + 1),
                  "8@" + std::to_string(36 + marker + begin) + ">" + std::to_string(23 + marker + begin),
                  "9@" + std::to_string(54 + marker + begin) + ">" + std::to_string(23 + marker + begin),
                  "10@" + std::to_string(56 + marker + begin) + ">" + std::to_string(23 + marker + begin),
                  "8@last>" + std::to_string(23 + marker + begin)}));
    EXPECT_EQ(observed.markers, (std::vector<std::string>{"1 2 1 3 0", "3 4 2 1 80 1", "4 7 0 0",
                                                          "0 8 0 0"}));
    // The same masked copy as the examinee's tool writes.
    EXPECT_EQ(platformText(observed.masked), runPassOn(answer).masked);
}

// Without fixed forms, the failing slot line and the failing inline line are both left out. With
// fixed forms, both become kHolder, while the messages and the left-out line numbers stay the
// same.
TEST(ObservedPass, FixedFormsAlwaysReplaceCodeThatBreaksItsLimit) {
    const std::string lineSlot = "/* userCode(<3 */\n  toolong\n";
    const std::string inlineSlot = "  abc = 1; /* userCode(<2 */\n";
    Observed kept = observePass(lineSlot + inlineSlot, false);
    Observed fixed = observePass(lineSlot + inlineSlot, true);
    EXPECT_EQ(kept.masked, "/* userCode(<3 */\n");
    EXPECT_EQ(fixed.masked, "/* userCode(<3 */\n  " + kHolder + "\n  " + kHolder + "  /* userCode(<2 */\n");
    EXPECT_EQ(fixed.violations, kept.violations);
    EXPECT_EQ(fixed.errors, 2);
    // Either way the observer learns which lines the examinee's copy lacks.
    EXPECT_EQ(kept.leftOut, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(fixed.leftOut, kept.leftOut);
}

// The examinee's code, as the pass hands it to an observer that wants
// nothing else (so that the pass may take plain lines in bulk) and to one
// that is told of every line as well: "kind line counted text" for each,
// counted "+" for a line the region's line limit counts, else "-".
std::vector<std::string> codeEvents(const std::string& answer, bool everyLine) {
    static TextInput input;
    static TextOutput output;
    std::vector<std::string> events;
    std::string masked;
    // Only the code callback is set, and the context is the events vector.
    PassObserver observer = {&events, nullptr, nullptr, nullptr,
                             [](void* context, const CodeEvent* event) {
                                 static_cast<std::vector<std::string>*>(context)->push_back(
                                     std::to_string(event->kind) + " " +
                                     std::to_string(event->lineNumber) +
                                     (event->counted ? " + " : " - ") +
                                     std::string(event->text, event->length));
                             },
                             nullptr};
    // Setting lineRead, even to a no-op, means the observer is told of every line.
    if (everyLine) observer.lineRead = [](void*, int32_t, uint64_t, uint64_t) {};
    openTextInputFromMemory(&input, answer.data(), answer.size());
    openSinkOutput(&output, appendTo, &masked);
    const PassOptions options = {&observer, false};
    runPass(&input, &output, &options);
    EXPECT_TRUE(closeTextOutput(&output));
    return events;
}

// Kind 0 is a region line, 1 a line slot's line and 2 an inline slot's code. Region lines come
// trimmed at both ends. A padded lone brace and an empty line are not counted, but a bare brace
// ending the file is.
TEST(ObservedPass, ToldOfTheExamineesCodeInEveryMarkedPlace) {
    const struct {
        const char* name;
        std::string answer;
        std::vector<std::string> events;
    } cases[] = {
        {"region lines, trimmed, brace and empty lines too",
         "/* User Code Begin(Limit: lines<=1, lineLen<=9) */\n  a = 1;  \n{\n\n\tb;\n/* User Code End */\n",
         {"0 2 + a = 1;", "0 3 - {", "0 4 - ", "0 5 + b;"}},
        {"a region without limits, its last line without a newline",
         "/* User Code Begin */\nx\ny", {"0 2 + x", "0 3 + y"}},
        {"a line slot takes its next line whatever it holds",
         "  /* userCode(<5 */\n    /* Program End */  \n", {"1 2 - /* Program End */"}},
        {"an inline slot: the code before its marker",
         "  sum = 0;   /* userCode(<40 */\nx;/* userCode */\n", {"2 1 - sum = 0;", "2 2 - x;"}},
        {"a slot inside a region is the slot's, not the region's",
         "/* User Code Begin(Limit: lines<=5, lineLen<=80) */\nr1\n/* userCode(<9 */\ns\nr2\n"
         "/* User Code End */\nplain\n",
         {"0 2 + r1", "1 4 - s", "0 5 + r2"}},
        {"a NUL ends what the pass sees of a line",
         "/* User Code Begin */\nab" + std::string(1, '\0') + "cd\n", {"0 2 + ab"}},
        {"a lone brace counts on the last line without a newline, padded or not",
         "/* User Code Begin */\n  }  \n}", {"0 2 - }", "0 3 + }"}},
        {"nothing after the end marker", "/* Program End */\n/* userCode */\nx\n", {}},
    };
    // Both ways of reading must hand the observer the same events.
    for (const auto& c : cases) {
        EXPECT_EQ(codeEvents(c.answer, false), c.events) << c.name;
        EXPECT_EQ(codeEvents(c.answer, true), c.events) << c.name << " (every line observed)";
    }
}

}  // namespace
