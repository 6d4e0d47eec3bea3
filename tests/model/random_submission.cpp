/*
 * Builds a random submission by walking the template's lines. About 8% of lines are edited in one
 * of twelve ways, and after any line naming a marked place, code lines are usually added. At the
 * end, a stray code line or a fragment without a newline may follow. A Maker seeded by the caller
 * makes every choice, so a seed always reproduces the same submission.
 */
#include "model/random_submission.h"

#include <random>
#include <vector>

namespace {

// Each piece keeps its newline, so joining the pieces gives back the text; a last line without a
// newline is kept as it is.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t newline = text.find('\n', start);
        size_t end = newline == std::string::npos ? text.size() : newline + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

class Maker {
public:
    explicit Maker(uint32_t seed) : random_(seed) {}

    // n must be positive; chance(p) holds for p of the 100 values below(100) can return.
    int below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // A line of code such as examinees write, now and then too long.
    std::string code() {
        static const char* const pieces[] = {
            "sum += i;", "for (i = 1; i <= 10; i++)", "{", "}", "x = x * 2;", "return sum;",
            "printf(\"%d\\n\", sum);", "/* 注释 */", "\xd6\xd0\xce\xc4", "if (n > 0) n--;", "",
        };
        // The indentation is 0, 4 or 8 spaces, and a tab follows one time in five.
        std::string line(static_cast<size_t>(below(3)) * 4, ' ');
        if (chance(20)) line += "\t";
        line += pieces[below(sizeof pieces / sizeof pieces[0])];
        // The comment adds 0 to 59 bytes of c plus 7 bytes of delimiters, which can push a line
        // past a length limit.
        if (chance(10)) line += " /* " + std::string(static_cast<size_t>(below(60)), 'c') + " */";
        if (chance(15)) line += std::string(static_cast<size_t>(below(4)), ' ');
        return line + "\n";
    }

    // The line, edited in one of the ways its bytes can differ.
    std::string edited(std::string line) {
        // All twelve edits are equally likely; the default is case 11, which inserts a slot marker
        // whose number runs straight into the comment end.
        switch (below(12)) {
        case 0: return code();
        case 1: return "";                                   // deleted
        case 2: return line + code();                        // a line added after it
        case 3: return insertAt(line, std::string(1, '\0') + "hidden();");
        case 4: return crlf(line);
        // Inserts 990 to 1019 bytes into one line.
        case 5: return insertAt(line, std::string(static_cast<size_t>(990 + below(30)), 'w'));
        case 6: return insertAt(line, "  \t");
        // Inserts a single byte from 0x80 to 0xFF with no partner byte.
        case 7: return insertAt(line, std::string(1, static_cast<char>(0x80 + below(128))));
        case 8: return insertAt(line, "\r");
        case 9: return replaceNumber(line);
        // Appends Ctrl-Z (0x1A) and then more code after the line.
        case 10: return line + std::string(1, '\x1a') + code();
        default: return insertAt(line, "/* userCode(<" + std::to_string(below(50)) + " */");
        }
    }

    std::string insertAt(const std::string& line, const std::string& bytes) {
        // Any position from 0 to line.size() is possible, so the bytes can land after the newline
        // and begin a line of their own.
        size_t at = static_cast<size_t>(below(static_cast<int>(line.size()) + 1));
        return line.substr(0, at) + bytes + line.substr(at);
    }

    static std::string crlf(std::string line) {
        // Only a line ending in a newline gets a CR; an unterminated last line comes back
        // unchanged.
        if (!line.empty() && line.back() == '\n') line.insert(line.size() - 1, "\r");
        return line;
    }

    // A limit in a marker, or any other number, changed.
    std::string replaceNumber(std::string line) {
        // Only the first run of digits changes: one time in three to 2000000000 through
        // 2000000999, otherwise to 0 through 99.
        size_t digit = line.find_first_of("0123456789");
        if (digit == std::string::npos) return line;
        size_t end = line.find_first_not_of("0123456789", digit);
        return line.replace(digit, end - digit, std::to_string(below(3) == 0 ? 2000000000 + below(1000) : below(100)));
    }

private:
    std::mt19937 random_;
};

// Matches a Begin marker or any slot marker anywhere in the line, including an edited one.
bool isMarkedPlaceLine(const std::string& line) {
    return line.find("/* User Code Begin") != std::string::npos ||
           line.find("/* userCode") != std::string::npos;
}

}  // namespace

std::string randomSubmission(const std::string& templateText, uint32_t seed) {
    Maker maker(seed);
    std::string submission;
    for (const std::string& line : splitLines(templateText)) {
        std::string out = maker.chance(8) ? maker.edited(line) : line;
        // Code in the marked places: a few lines after a Begin or a slot
        // marker, sometimes more than the limit allows.
        if (isMarkedPlaceLine(line) && maker.chance(70)) {
            // Usually adds 0 to 2 lines, and 0 to 7 one time in five.
            int lines = maker.below(maker.chance(20) ? 8 : 3);
            for (int i = 0; i < lines; ++i) out += maker.code();
        }
        submission += out;
    }
    if (maker.chance(20)) submission += maker.code();  // after the end marker
    if (maker.chance(15)) submission += maker.code().substr(0, 3);  // no final newline
    return submission;
}
