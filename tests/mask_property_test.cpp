// What the tool exists for, over many random answers: whatever code an
// examinee writes into the marked places within their limits, the masked
// copy is the template's own, and the comparison finds nothing; change one
// byte of the fixed text, and the tool reports that line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "check/pass.h"
#include "compare/file_compare.h"
#include "platform/text_file.h"
#include "pass_runner.h"
#include "test_support.h"

namespace {

// One line of the template, and what the examinee may put in its place.
struct TemplateLine {
    enum Kind { kFixed, kRegionBody, kLineSlot, kInlineSlot, kAfterEnd } kind;
    std::string text;   // a fixed line, or a slot line's indentation
    std::string marker; // an inline slot's marker
    int lines;          // a region body: its blank lines in the template
    int limit;          // a length limit, or -1 for none
};

TemplateLine fixed(const std::string& text) { return {TemplateLine::kFixed, text, "", 0, -1}; }
TemplateLine regionBody(int lines, int limit) {
    return {TemplateLine::kRegionBody, "", "", lines, limit};
}
TemplateLine lineSlot(const std::string& indentation, int limit) {
    return {TemplateLine::kLineSlot, indentation, "", 0, limit};
}
TemplateLine inlineSlot(const std::string& indentation, const std::string& marker, int limit) {
    return {TemplateLine::kInlineSlot, indentation, marker, 0, limit};
}

// A template in its masked form, as the exam system hands it out: regions
// hold their blank lines, slots the placeholder. Limits leave room for the
// placeholder, so that the template passes its own check.
std::vector<TemplateLine> examTemplate() {
    return {
        fixed(gbk("/* 考试题目：求平方和 */")),
        fixed("#include <stdio.h>"),
        fixed(""),
        fixed("int square(int x)"),
        fixed("{"),
        fixed("/* User Code Begin(Limit: lines<=3, lineLen<=40) */"),
        regionBody(3, 40),
        fixed("/* User Code End */"),
        fixed("}"),
        fixed(""),
        fixed("int main(void)"),
        fixed("{"),
        fixed("    int i, total = 0;"),
        fixed(gbk("    /* userCode(<31字符) */")),
        lineSlot("    ", 31),
        fixed("    for (i = 0; i < 10; i++)"),
        inlineSlot("        ", gbk("/* userCode(<30字符) */"), 30),
        fixed("/* User Code Begin */"),
        regionBody(3, -1),
        fixed("/* User Code End */"),
        fixed("\t/* userCode */"),
        lineSlot("\t\t", -1),
        fixed(gbk("    printf(\"%d\\n\", total);  /* 输出 */")),
        inlineSlot("    ", "/* userCode */", -1),
        fixed("/* User Code Begin(Limit: lines<=0, lineLen<=80) */"),
        regionBody(0, -1),
        fixed("/* User Code End */"),
        fixed("/* User Code Begin(Limit: lines<=1, lineLen<=60) */"),
        regionBody(1, 60),
        fixed("/* User Code End */"),
        fixed("    return 0;"),
        fixed("}"),
        fixed("/* Program End */"),
        {TemplateLine::kAfterEnd, "", "", 0, -1},
    };
}

std::string templateText(const std::vector<TemplateLine>& lines) {
    std::string text;
    for (const TemplateLine& line : lines) {
        switch (line.kind) {
        case TemplateLine::kFixed: text += line.text + "\n"; break;
        case TemplateLine::kRegionBody: text += std::string(line.lines, '\n'); break;
        case TemplateLine::kLineSlot: text += line.text + kHolder + "\n"; break;
        case TemplateLine::kInlineSlot: text += line.text + kHolder + "  " + line.marker + "\n"; break;
        case TemplateLine::kAfterEnd: break;
        }
    }
    return text;
}

// An answer line: its bytes without the line end, and for fixed text the
// bytes an examinee must not change, [fixedBegin, fixedEnd), with the
// template line they stand for.
struct AnswerLine {
    std::string text;
    size_t fixedBegin = 0;
    size_t fixedEnd = 0;
    int templateLine = -1;
};

class AnswerWriter {
public:
    explicit AnswerWriter(unsigned seed) : random_(seed) {}

    std::vector<AnswerLine> fill(const std::vector<TemplateLine>& lines) {
        std::vector<AnswerLine> answer;
        int templateLine = 0;
        for (const TemplateLine& line : lines) {
            switch (line.kind) {
            case TemplateLine::kFixed:
                answer.push_back({line.text + blanks(0, 2), 0, line.text.size(), templateLine});
                ++templateLine;
                break;
            case TemplateLine::kRegionBody:
                fillRegion(line, &answer);
                templateLine += line.lines;
                break;
            case TemplateLine::kLineSlot:
                // The slot line keeps the template's indentation: the masked
                // copy keeps the answer's.
                answer.push_back({line.text + code(1, line.limit < 0 ? 300 : line.limit - 1)});
                ++templateLine;
                break;
            case TemplateLine::kInlineSlot: {
                std::string front = line.text + code(1, line.limit < 0 ? 300 : line.limit) +
                                    blanks(0, 3);
                answer.push_back({front + line.marker + blanks(0, 2), front.size(),
                                  front.size() + line.marker.size(), templateLine});
                ++templateLine;
                break;
            }
            case TemplateLine::kAfterEnd:
                for (int i = number(0, 3); i > 0; --i) answer.push_back({blanks(0, 3)});
                break;
            }
        }
        return answer;
    }

    // The bytes of the answer file, each line ending in LF or CR LF.
    std::string bytes(const std::vector<AnswerLine>& answer) {
        std::string bytes;
        for (const AnswerLine& line : answer) bytes += line.text + (number(0, 3) == 0 ? "\r\n" : "\n");
        return bytes;
    }

    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    // Counted lines up to the limit, each up to its length limit (the line
    // end counts), among lines that are not counted: empty, blank, braces.
    void fillRegion(const TemplateLine& body, std::vector<AnswerLine>* answer) {
        bool limited = body.limit > 0;
        int counted = limited ? number(0, body.lines) : number(0, 6);
        int uncounted = number(0, 3);
        std::vector<bool> order(counted, true);
        for (int i = 0; i < uncounted; ++i) order.insert(order.begin() + number(0, int(order.size())), false);
        for (bool isCounted : order) {
            if (isCounted)
                answer->push_back({blanks(0, 8) + code(1, limited ? body.limit - 1 : 300) + blanks(0, 2)});
            else
                answer->push_back({blanks(0, 4) + std::string(number(0, 2) == 0 ? "" : number(0, 1) ? "{" : "}")});
        }
    }

    std::string blanks(int low, int high) {
        std::string text;
        for (int i = number(low, high); i > 0; --i) text += number(0, 3) == 0 ? '\t' : ' ';
        return text;
    }

    // Code of 1 to most bytes, often exactly most: starts with a letter,
    // ends in no blank, holds no comment opener, and may hold GBK text.
    std::string code(int least, int most) {
        static const std::string gbkText = gbk("变量和");
        static const std::string ascii =
            "abcxyzABCXYZ0123456789 \t;=+-*(){}[]<>,.!&|^%~?:'\"#_";
        size_t length = static_cast<size_t>(number(0, 3) == 0 ? most : number(least, most));
        std::string text(1, "abcdefghijklmnopqrstuvwxyz"[number(0, 25)]);
        while (text.size() < length) {
            if (length - text.size() >= 3 && number(0, 9) == 0) {
                int character = number(0, 2);
                text += gbkText.substr(2 * character, 2);
            } else {
                text += ascii[number(0, int(ascii.size()) - 1)];
            }
        }
        if (text.back() == ' ' || text.back() == '\t') text.back() = ';';
        return text;
    }

    std::mt19937 random_;
};

struct Checked {
    std::string masked;
    int errors;
};

class MaskProperty : public testing::Test {
protected:
    Checked check(const std::string& answerBytes) {
        writeFile(answerPath, answerBytes);
        PassResult result = runPassOnFile(answerPath, maskedPath, templatePath);
        return {result.masked, result.errors};
    }

    std::string compare() {
        return captureOutput(
            [&] { printMaskedCopyComparison(templatePath.c_str(), maskedPath.c_str()); });
    }

    TemporaryDirectory directory;
    const std::string templatePath = directory.file("template.c");
    const std::string answerPath = directory.file("answer.c");
    const std::string maskedPath = directory.file("answer.c.skip");
};

// The numbers of the lines shown in the first file's halves of the report.
std::vector<int> firstFileLinesShown(const std::string& report, const std::string& firstPath) {
    std::vector<int> numbers;
    bool inFirst = false;
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        std::string line = report.substr(start, end - start);
        start = end + 1;
        if (line.rfind("*****", 0) == 0) {
            inFirst = line == "***** " + firstPath;
            continue;
        }
        int number;
        if (inFirst && sscanf(line.c_str(), "%5d:", &number) == 1) numbers.push_back(number);
    }
    return numbers;
}

TEST_F(MaskProperty, CodeWithinTheLimitsMasksToTheTemplateAndAChangedByteShows) {
    const std::vector<TemplateLine> lines = examTemplate();
    const std::string templateBytes = templateText(lines);
    writeFile(templatePath, templateBytes);
    Checked own = check(templateBytes);
    ASSERT_EQ(own.errors, 0);
    ASSERT_EQ(own.masked, platformText(templateBytes));
    const std::string clean = gbk("正在比较文件 ") + templatePath + gbk(" 和 ") + maskedPath +
                              "\n" + gbk("FC: 找不到差异\n\n");

    AnswerWriter writer(20240611);
    for (int round = 0; round < 300; ++round) {
        std::vector<AnswerLine> answer = writer.fill(lines);
        std::string answerBytes = writer.bytes(answer);
        Checked filled = check(answerBytes);
        ASSERT_EQ(filled.errors, 0) << "round " << round << ":\n" << answerBytes;
        ASSERT_EQ(filled.masked, own.masked) << "round " << round << ":\n" << answerBytes;
        ASSERT_EQ(compare(), clean) << "round " << round;

        // One byte of the fixed text becomes another that is no blank.
        std::vector<size_t> fixedLines;
        for (size_t i = 0; i < answer.size(); ++i)
            if (answer[i].fixedEnd > answer[i].fixedBegin) fixedLines.push_back(i);
        AnswerLine& changed = answer[fixedLines[writer.number(0, int(fixedLines.size()) - 1)]];
        size_t at = static_cast<size_t>(
            writer.number(int(changed.fixedBegin), int(changed.fixedEnd) - 1));
        char replacement;
        do replacement = static_cast<char>(writer.number('!', '~'));
        while (replacement == changed.text[at]);
        changed.text[at] = replacement;
        std::string changedBytes = writer.bytes(answer);
        Checked mutated = check(changedBytes);
        if (mutated.errors > 0) continue;  // the change broke a limit: reported already
        std::vector<int> shown = firstFileLinesShown(compare(), templatePath);
        EXPECT_NE(std::find(shown.begin(), shown.end(), changed.templateLine + 1), shown.end())
            << "round " << round << ", template line " << changed.templateLine + 1 << ":\n"
            << changedBytes;
    }
}

}  // namespace
