// The pass held against a plain model of its rules, on large generated
// answers: lines of every kind, crossing the reader's 256 KiB blocks at
// every kind of place, so that the fast handling of lines inside a block
// and the reader's own handling of lines across blocks must agree.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/reference_pass.h"
#include "pass_runner.h"
#include "model/line_ends.h"
#include "test_support.h"

namespace {

constexpr size_t kBlockSize = 262144;  // the reader's block

void expectSameAsModel(const std::string& answer, const std::string& name) {
    TemporaryDirectory directory;
    std::string answerPath = directory.file("answer.c");
    std::string templatePath = directory.file("template.c");
    writeFile(answerPath, answer);
    writeFile(templatePath, "");
    PassResult result = runPassOnFile(answerPath, directory.file("answer.c.skip"), templatePath);
    ReferencePass model = referencePass(answer);
    EXPECT_EQ(firstDifference(result.output, model.output), "") << name << ": messages";
    EXPECT_EQ(firstDifference(result.masked, platformText(model.masked)), "")
        << name << ": masked copy";
    EXPECT_EQ(result.errors, model.errorCount) << name;
    EXPECT_EQ(result.lines, model.lineNumber) << name;
}

class AnswerGenerator {
public:
    explicit AnswerGenerator(unsigned seed) : random_(seed) {}

    // One line of some kind, with its line end.
    std::string line() {
        unsigned kind = below(100);
        std::string text;
        if (kind < 40) text = indentation() + code();
        else if (kind < 48) text = indentation() + blanks();
        else if (kind < 54) text = indentation() + (below(2) ? "{" : "}");
        else if (kind < 59) text = regionBegin();
        else if (kind < 64) text = indentation() + "/* User Code End */";
        else if (kind < 68) text = indentation() + "/* userCode(<" + std::to_string(below(60)) +
                                   gbk("字符") + ") */";
        else if (kind < 72) text = indentation() + code() + blanks() + "/* userCode(<" +
                                   std::to_string(below(60)) + gbk("字符") + ") */";
        else if (kind < 74) text = indentation() + "/* userCode */";
        else if (kind < 80) text = indentation() + "/* " + gbk("注释：") + code() + " */";
        else if (kind < 84) text = indentation() + "// " + code();
        else if (kind < 87) text = longLine();
        else if (kind < 88 && below(20) == 0) text = "/* Program End */";
        else if (kind < 90 && below(50) == 0) text = code() + std::string(1, '\0') + code();
        else text = indentation() + code();
        return text + blanks() + lineEnd();
    }

    std::string answer(size_t size) {
        std::string bytes;
        while (bytes.size() < size) bytes += line();
        return bytes;
    }

    unsigned below(unsigned bound) { return static_cast<unsigned>(random_() % bound); }

private:
    std::string indentation() {
        static const char* const kinds[] = {"", "    ", "        ", "\t", "\t\t", "  \t "};
        return kinds[below(6)];
    }

    std::string blanks() {
        static const char* const kinds[] = {"", "", "", " ", "  ", "\t", " \t "};
        return kinds[below(7)];
    }

    std::string code() {
        static const char* const words[] = {"x", "=", "a", "/", "b;", "y++;", "return",
                                            "*p", "\xd6\xd0\xce\xc4", "if (a)", "\r", "//"};
        std::string text = words[below(11)];
        for (unsigned n = below(8); n > 0; --n) text += std::string(" ") + words[below(12)];
        return text;
    }

    std::string regionBegin() {
        if (below(8) == 0) return "/* User Code Begin */";
        return "/* User Code Begin(Limit: lines<=" + std::to_string(static_cast<int>(below(9)) - 1) +
               ", lineLen<=" + std::to_string(10 + below(70)) + ") */";
    }

    // Around the reader's piece size, or several pieces long, with slashes
    // and blanks where a piece may end.
    std::string longLine() {
        size_t length = below(3) == 0 ? 990 + below(20) : 1000 + below(2500);
        std::string text;
        while (text.size() < length) text += below(5) == 0 ? "/ " : below(4) == 0 ? "  " : "ab";
        text.resize(length);
        return text;
    }

    std::string lineEnd() {
        unsigned kind = below(20);
        return kind == 0 ? "\r\n" : kind == 1 && below(10) == 0 ? "" : "\n";
    }

    std::mt19937 random_;
};

TEST(RunPassAgainstModel, GeneratedAnswersOfSeveralBlocks) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        AnswerGenerator generator(seed);
        expectSameAsModel(generator.answer(3 * kBlockSize + generator.below(kBlockSize)),
                          "seed " + std::to_string(seed));
    }
}

// One line of each kind made to end (its last byte, newline or not) at
// each place around a block's end, behind plain filler lines.
TEST(RunPassAgainstModel, LinesEndingAroundTheBlockEnd) {
    const std::string lastLines[] = {
        "int a;\n",
        "int a;   \n",
        "int a;\r\n",
        "/* userCode(<20" + gbk("字符") + ") */\n",
        "    x = 1;  /* userCode(<20" + gbk("字符") + ") */\n",
        "/* User Code Begin(Limit: lines<=2, lineLen<=30) */\n",
        "/* Program End */\n",
        std::string(997, 'a') + "\n",
        std::string(998, 'b') + "\n",
        std::string(1500, 'c') + " /\n",
        "    \n",
    };
    for (const std::string& last : lastLines) {
        for (size_t end = kBlockSize - 3; end <= kBlockSize + 3; ++end) {
            // Filler: plain lines and a region, so that both kinds of
            // stretch meet the block's end.
            std::string answer = "/* User Code Begin(Limit: lines<=3, lineLen<=40) */\n";
            while (answer.size() + 64 + last.size() < end) answer += "    y = y + 1;\n";
            if (end % 2 == 0) answer += "/* User Code End */\n";
            while (answer.size() + 40 + last.size() < end) answer += "z;\n";
            answer += std::string(end - answer.size() - last.size() - 1, 'q') + "\n";
            answer += last + "tail();\n}\n";
            expectSameAsModel(answer, "line " + last.substr(0, 30) + " ending at " + std::to_string(end));
        }
    }
}

}  // namespace
