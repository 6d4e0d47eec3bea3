// answer-audit similar on generated exam cohorts: how well it finds the
// examinees who copied, next to the peers installed here and two simple
// baselines, at 300 and 3,000 examinees; and its time next to the audit
// of the same 10,000 submissions, and with three earlier years' cohorts
// of that size given with --past; and with rings of four added, whose
// fourth member took part of the ring's answers: AP, the share of ring
// members found in their group and the honest drawn into a group; and
// with an earlier year's cohort (--past): AP with and without it.
//
// The cohort: a task with eight marked places (four regions, two line
// slots, two inline slots); two tasks of other approaches on one template. For each place a few approaches, the textbook
// one most popular, each with optional touches of the examinee's own (a
// guard, an extra step, another bound); every examinee writes in a style
// of their own (names, spacing, braces, increments, for or while,
// comparisons reversed, comments), some leave a place blank or write
// something wrong, a few change the fixed text. Some honest examinees
// share a rare style in every place (reversed comparisons, x = x + 1,
// braces on lines of their own) but choose their answers on their own;
// and habits of one person repeated in every place: one in ten names
// every loop in a name fewer than 1% use, one in ten reverses every
// comparison (between variables too), one in ten writes while for every
// loop.
// Colluders come in pairs and triples: one writes, the others copy all or
// part of the answer and disguise it (their own names, spacing, braces,
// increments, for/while, comparisons; reordered declarations; a harmless
// line inserted) and take over a change to the fixed text; a wrong answer
// copied is copied with its mistake; some reverse every comparison and
// merge or split declarations (int k, p; for int k; int p;). Partial
// copiers take 2 or 3 places (one of them answered in the writer's own
// way) and write the others themselves: their recall at the default cut
// is reported apart. A copy of nothing but textbook answers leaves no
// evidence: such pairs are counted and scored apart.
// Small cohorts of 60 are measured apart too, as they are and with every
// region's answer reading its input with the loop the exam prescribes and
// handing its result to the function it gives, each examinee in their
// own style, some with habits in that code (a + i for &a[i], a flush
// after): honest pairs at the default cut, copies found.
//
// Next to the methods, a reference: the pairs ranked by what the generator
// knows of each examinee's content, as a judge who knew who wrote what
// would rank them. Where it falls short of a goal, no method reading the
// code alone can be expected to reach it.
//
// Usage: similar_bench [--keep DIR] [--sizes 300,3000] [--timing 10000]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& message) {
    fprintf(stderr, "similar_bench: %s\n", message.c_str());
    exit(2);
}

// ---------------------------------------------------------------------------
// The exam

// GBK bytes: 字符 (characters) and 考试 (exam).
const char kCharacters[] = "\xd7\xd6\xb7\xfb";
const char kExam[] = "\xbf\xbc\xca\xd4";

enum PlaceKind { kRegion, kLineSlot, kInlineSlot };

// An approach in a small notation the renderer turns into C in an
// examinee's style, a line each:
//   D text       a declaration          S text      a statement
//   L a|c|s      a loop: init, condition, step; its body up to E
//   I c          an if; its body up to E
//   ?NN          the next line (with its body) is a touch of the
//                examinee's own, taken with NN % chance
// $0..$3 are names the examinee chooses. A condition of three words
// "x < y" may be reversed; "x += 1" steps and statements follow the
// examinee's increments.
struct Approach {
    int weight;  ///< popularity
    std::vector<std::string> lines;
    /// With its first choices, the textbook answer written in long hand
    /// (x = x % y for x %= y): the same answer, in a style.
    bool longHandTextbook = false;
};

struct Place {
    PlaceKind kind;
    std::vector<Approach> approaches;  ///< the first is the textbook answer
};

std::vector<Place> examPlaces() {
    return {
        {kRegion,
         {{55, {"D int $0;", "?12 I n < 0", "S n = 0;", "E", "L $0 = {1|0}|$0 {<= n|< n + 1|<= n && $0 > 0}|$0 += 1",
                "S sum += {$0|($0)|$0 * 1};", "E", "?8 S sum {%= 1000007|= sum % 100003};"}},
          {20, {"D int $0;", "L $0 = n|$0 > {0|-1|0 && sum >= 0}|$0 -= 1", "S sum += $0;", "E",
                "?15 S sum %= {1000007|65536};"}},
          {15, {"?20 I n < {0|1}", "S n = 0;", "E", "S sum = {n * (n + 1) / 2|(n + 1) * n / 2|n * (n + 1) >> 1};"}},
          {10, {"D int $0 = 0;", "D int $1 = 0;", "L |$0 < n|$0 += 1", "S $1 += {$0 + 1|1 + $0};", "E",
                "S sum = $1{| + 0| % 1000007};"}}}},
        {kRegion,
         {{50, {"D int $0;", "S best = a[{0|n - 1}];", "L $0 = {1|0}|$0 < {n|n && $0 < 100}|$0 += 1",
                "I a[$0] > best", "S best = a[$0];", "E", "E"}},
          {25, {"D int $0;", "S best = {-1|-100|a[0] - 1};", "L $0 = 0|$0 < n|$0 += 1", "?15 I a[$0] < 0",
                "S continue;", "E", "I best < a[$0]{| && a[$0] < 1000}", "S best = a[$0];", "E", "E"}},
          {15, {"D int $0, $1 = 0;", "L $0 = 1|$0 < n|$0 += 1", "S $1 = a[$0] > a[$1] ? $0 : $1;", "E",
                "S best = a[$1]{| + 0};"}},
          {10, {"D int $0 = n - 1;", "S best = a[$0];", "L |$0 > {0|1}|$0 -= 1",
                "S best = best > a[$0 - 1] ? best : a[$0 - 1];", "E"}}}},
        {kRegion,
         {{55, {"D int $0 = {n|n < 0 ? -n : n|abs(n)};", "S count = 0;", "L |$0 {!= 0|> 0}|", "S $0 /= 10;",
                "S count += 1;", "E", "?20 I count == 0", "S count = 1;", "E"}},
          {20, {"D int $0 = n;", "S count = 1;", "L |$0 >= 10|", "S $0 = $0 / 10;", "S count += 1;", "E",
                "?10 I n < 0", "S count = -count;", "E"}},
          {15, {"D {int|long} $0 = 1;", "S count = 0;", "L |$0 <= n|", "S $0 *= 10;", "S count += 1;", "E",
                "?20 S count += n == 0;"}},
          {10, {"D char $1[{20|32|16}];", "S count = sprintf($1, \"%d\", {n < 0 ? -n : n|n});"}}}},
        {kRegion,
         {{55, {"D int $0;", "L $0 = {2|1}|$0 <= n|$0 += 1", "S fact *= $0;", "?15 S fact %= {1000000007|998244353};",
                "E"}},
          {20, {"D int $0 = n;", "L |$0 > 1|$0 -= 1", "S fact = fact * $0 % {1000000007|1000007|998244353};", "E"}},
          {15, {"D int $0;", "D long $1 = 1;", "L $0 = 1|$0 <= n|$0 += 1", "S $1 *= $0;",
                "?25 I $1 > {1000000000|100000000}", "S $1 %= 1000000007;", "E", "E", "S fact = $1;"}},
          {10, {"D int $0 = 1;", "L |$0 < n|", "S $0 += 1;", "S fact = fact * $0;", "E"}}}},
        {kLineSlot,
         {{60, {"S sum %= 1000;"}},
          {20, {"S sum = sum % {1000|(999 + 1)};"}, true},
          {12, {"S if (sum > {999|1000}) sum -= 1000 * (sum / 1000);"}},
          {8, {"S sum = sum - sum / 1000 * 1000;"}}}},
        {kLineSlot,
         {{60, {"S if (best < 0) best = 0;"}},
          {20, {"S best = best < 0 ? 0 : best;"}},
          {12, {"S if (n <= {0|1}) best = 0;"}},
          {8, {"S best = (best > 0) * best;"}}}},
        {kInlineSlot,
         {{65, {"S count += 0;"}}, {20, {"S count = count;"}}, {15, {"S if ({!count|count == 0}) count = 1;"}}}},
        {kInlineSlot,
         {{65, {"S fact %= 1000000007;"}}, {20, {"S fact = fact % 1000000007;"}, true},
          {15, {"S if (fact < {0|1}) fact = {-fact|1};"}}}},
    };
}

// A second task on the same template's variables, with other approaches:
// the sum of the even elements, the index of the smallest, the primes up
// to n, a power of two.
std::vector<Place> secondExamPlaces() {
    return {
        {kRegion,
         {{50, {"D int $0;", "L $0 = 0|$0 < n|$0 += 1", "I a[$0] % 2 == 0", "S sum += a[$0];", "E", "E",
                "?10 S sum {%= 1000|= sum % 4096};"}},
          {25, {"D int $0;", "L $0 = 0|$0 < n|$0 += 1", "S sum += a[$0] % 2 == 0 ? a[$0] : 0;", "E"}},
          {15, {"D int $0;", "L $0 = 0|$0 < n|$0 += 1", "S sum += (1 - a[$0] % 2) * a[$0];", "E"}},
          {10, {"D int $0 = n;", "L |$0 > 0|$0 -= 1", "I {!(a[$0 - 1] & 1)|(a[$0 - 1] & 1) == 0}",
                "S sum += a[$0 - 1];", "E", "E"}}}},
        {kRegion,
         {{50, {"D int $0;", "S best = 0;", "L $0 = 1|$0 < n|$0 += 1", "I a[$0] < a[best]", "S best = $0;", "E",
                "E"}},
          {25, {"D int $0, $1 = a[0];", "S best = 0;", "L $0 = 1|$0 < n|$0 += 1", "I a[$0] < $1",
                "S $1 = a[$0];", "S best = $0;", "E", "E"}},
          {15, {"D int $0;", "S best = n - 1;", "L $0 = n - 2|$0 >= 0|$0 -= 1", "I a[$0] <= a[best]",
                "S best = $0;", "E", "E"}},
          {10, {"D int $0 = 0;", "S best = 0;", "L |$0 < n|$0 += 1", "S best = a[$0] < a[best] ? $0 : best;",
                "E"}}}},
        {kRegion,
         {{50, {"D int $0, $1;", "S count = 0;", "L $0 = 2|$0 <= n|$0 += 1", "L $1 = 2|$1 * $1 <= $0|$1 += 1",
                "I $0 % $1 == 0", "S break;", "E", "E", "I $1 * $1 > $0", "S count += 1;", "E", "E"}},
          {25, {"D int $0, $1, $2;", "S count = 0;", "L $0 = 2|$0 <= n|$0 += 1", "S $2 = 1;",
                "L $1 = 2|$1 < $0|$1 += 1", "I $0 % $1 == 0", "S $2 = 0;", "E", "E", "S count += $2;", "E"}},
          {15, {"D static char $2[{1000|1024}];", "D int $0, $1;", "S count = 0;",
                "L $0 = 2|$0 <= n && $0 < 1000|$0 += 1", "I !$2[$0]", "S count += 1;",
                "L $1 = $0 * 2|$1 < 1000|$1 += $0", "S $2[$1] = 1;", "E", "E", "E"}},
          {10, {"D int $0, $1;", "S count = n >= 2;", "L $0 = 3|$0 <= n|$0 += 2",
                "L $1 = 3|$1 * $1 <= $0 && $0 % $1|$1 += 2", "E", "S count += $1 * $1 > $0;", "E"}}}},
        {kRegion,
         {{55, {"D int $0;", "S fact = 1;", "L $0 = 0|$0 < n|$0 += 1", "S fact = fact * 2 % {1000000007|1000007};",
                "E"}},
          {20, {"D long $1 = 2;", "D int $0 = n;", "S fact = 1;", "L |$0 > 0|$0 /= 2", "I $0 % 2 == 1",
                "S fact = fact * $1 % 1000000007;", "E", "S $1 = $1 * $1 % 1000000007;", "E"}},
          {15, {"D int $0;", "L $0 = 1|$0 <= n|$0 += 1", "S fact *= 2;", "?30 I fact >= 1000000007",
                "S fact -= 1000000007;", "E", "E"}},
          {10, {"S fact = n < 62 ? (1L << n) % 1000000007 : 0;"}}}},
        {kLineSlot,
         {{60, {"S if (sum < 0) sum = -sum;"}},
          {20, {"S sum = sum < 0 ? -sum : sum;"}},
          {12, {"S sum = abs(sum);"}},
          {8, {"S if (sum < {0|1}) sum = 0 - sum;"}}}},
        {kLineSlot,
         {{60, {"S best += 1;"}}, {25, {"S best = n > 0 ? best + 1 : 0;"}}, {15, {"S best = best + (n > 0);"}}}},
        {kInlineSlot,
         {{65, {"S count = count > 0 ? count : 0;"}}, {20, {"S if (count < 0) count = 0;"}},
          {15, {"S count += n < 2 ? 0 : 0;"}}}},
        {kInlineSlot,
         {{65, {"S fact %= 1000000007;"}}, {20, {"S fact = (fact + 1000000007) % 1000000007;"}},
          {15, {"S if (fact < 0) fact += 1000000007;"}}}},
    };
}

// A task: its title (the template's first line) and its places.
struct Task {
    const char* title;
    std::vector<Place> (*places)();
};
const Task kTasks[] = {{"sum, largest, digits, factorial", examPlaces},
                       {"even sum, smallest, primes, powers of two", secondExamPlaces}};

// The template's lines before, between and after the places.
std::string placeMarker(PlaceKind kind) {
    switch (kind) {
    case kRegion: return "/* User Code Begin(Limit: lines<=12, lineLen<=70) */";
    case kLineSlot: return "    /* userCode(<70" + std::string(kCharacters) + ") */";
    case kInlineSlot: return "  /* userCode(<60" + std::string(kCharacters) + ") */";
    }
    return "";
}

const char* const kHead[] = {
    "#include <stdio.h>",
    "int main(void)",
    "{",
    "    int n, i, sum = 0, best = 0, count = 0, a[100];",
    "    long fact = 1;",
    "    if (scanf(\"%d\", &n) != 1) return 1;",
    "    for (i = 0; i < n && i < 100; i++) a[i] = (i * 37 + 11) % 101;",
};
const char* const kTail[] = {
    "    printf(\"%d %d %d %ld\\n\", sum, best, count, fact);",
    "    return 0;",
    "}",
    "/* Program End */",
};

// ---------------------------------------------------------------------------
// Examinees

struct Style {
    int indent = 4;
    bool spaces = true;       ///< around operators
    bool allman = false;      ///< braces on lines of their own
    bool fewBraces = false;   ///< none around a single statement
    bool reversed = false;    ///< 2 > n rather than n < 2
    bool reversedAll = false; ///< n > i rather than i < n too: every comparison of a condition
    int increments = 0;       ///< 0: i++, 1: ++i, 2: i += 1, 3: i = i + 1
    bool longHand = false;    ///< x = x + y rather than x += y
    bool preferWhile = false;
    bool comments = false;
    std::string names[4];
};

// A place as written: the approach and touches taken, which a copier
// takes over; blank or wrong places have approach -1.
struct Content {
    int approach = -1;
    std::vector<bool> touches;  ///< for each ? line of the approach
    std::vector<int> choices;   ///< for each {a|b} of the approach, in order
    bool wrong = false;
    int mistake = 0;            ///< which wrong answer, where wrong
    std::vector<int> order;     ///< of the top-level declarations, when reordered
    bool inserted = false;      ///< a harmless line added
    bool mergedDeclarations = false;  ///< int k; int p; written int k, p;
    bool splitDeclarations = false;   ///< int k, p; written int k; int p;
};

struct Examinee {
    Style style;
    std::vector<Content> places;
    std::vector<std::string> placeNames[8];
    std::string fixedChange;  ///< a line added before return, or ""
    int source = -1;          ///< whom they copied from
    std::vector<bool> copied; ///< by place
    int styleTwin = -1;
    // Habits in the code the exam prescribes (Cohort::prescribed), the
    // same in every place: reading into a + i for &a[i], a flush after.
    bool pointerHabit = false;
    bool flushHabit = false;
};

const char* const kLoopNames[] = {"i", "i", "i", "i", "j", "k", "t", "idx", "m", "p"};
// Names of a person's own, each of which fewer than 1% of a cohort use:
// one in ten examinees names every loop so.
const char* const kPersonalNames[] = {
    "jishu", "ii", "kk", "jj", "cnt", "n1", "xx", "ix", "pos", "it", "c1", "h", "g", "o", "u", "e",
    "q1", "loop", "js", "ci", "step", "pi", "nn", "mm", "y1", "k1", "a1", "b2", "z", "zz", "lp", "id",
    "index", "count1", "ptr", "cur", "now", "at", "dx", "wei"};
const char* const kTempNames[] = {"t", "tmp", "x", "r", "s", "acc", "res", "val", "q", "w", "num", "d"};

Style randomStyle(std::mt19937_64& random) {
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    Style style;
    style.indent = chance(0.6) ? 4 : chance(0.5) ? 2 : 8;
    style.spaces = chance(0.8);
    style.allman = chance(0.2);
    style.fewBraces = chance(0.3);
    style.reversed = chance(0.05);
    double r = std::uniform_real_distribution<double>(0, 1)(random);
    style.increments = r < 0.6 ? 0 : r < 0.75 ? 1 : r < 0.92 ? 2 : 3;
    style.longHand = chance(0.15);
    style.preferWhile = chance(0.12);
    style.comments = chance(0.2);
    return style;
}

std::vector<std::string> randomNames(std::mt19937_64& random) {
    std::vector<std::string> names;
    std::uniform_int_distribution<size_t> loop(0, std::size(kLoopNames) - 1);
    std::uniform_int_distribution<size_t> temp(0, std::size(kTempNames) - 1);
    names.push_back(kLoopNames[loop(random)]);
    for (int k = 1; k < 4; ++k) {
        std::string name;
        do name = kTempNames[temp(random)];
        while (std::find(names.begin(), names.end(), name) != names.end());
        names.push_back(name);
    }
    return names;
}

Content randomContent(const Place& place, std::mt19937_64& random) {
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    Content content;
    if (chance(0.04)) return content;  // blank
    if (chance(0.04)) {
        content.wrong = true;
        return content;
    }
    std::vector<int> weights;
    for (const Approach& approach : place.approaches) weights.push_back(approach.weight);
    content.approach = std::discrete_distribution<int>(weights.begin(), weights.end())(random);
    const Approach& approach = place.approaches[static_cast<size_t>(content.approach)];
    for (const std::string& line : approach.lines) {
        if (line[0] == '?') content.touches.push_back(chance(std::atoi(line.c_str() + 1) / 100.0));
        // Each alternative: the first most often.
        for (size_t at = line.find('{'); at != std::string::npos; at = line.find('{', at + 1)) {
            size_t options = 1 + static_cast<size_t>(std::count(line.begin() + static_cast<long>(at),
                                                                line.begin() + static_cast<long>(line.find('}', at)), '|'));
            static const double kShares[] = {0.7, 0.2, 0.1};
            std::vector<double> shares(kShares, kShares + std::min<size_t>(options, 3));
            content.choices.push_back(std::discrete_distribution<int>(shares.begin(), shares.end())(random));
        }
    }
    return content;
}

// ---------------------------------------------------------------------------
// Rendering an approach in a style

std::string replaced(std::string text, const std::vector<std::string>& names) {
    for (int k = 0; k < 4; ++k) {
        std::string key = "$" + std::to_string(k);
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, 2, names[static_cast<size_t>(k)]);
    }
    return text;
}

bool wordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Spaces only where two words meet, outside strings.
std::string squeezed(const std::string& text) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') quoted = !quoted;
        if (c == ' ' && !quoted) {
            char before = out.empty() ? ' ' : out.back();
            char after = i + 1 < text.size() ? text[i + 1] : ' ';
            if (!(wordByte(before) && wordByte(after))) continue;
        }
        out += c;
    }
    return out;
}

const std::map<std::string, std::string> kFlipped = {{"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};

std::string condition(const std::string& text, const Style& style) {
    std::istringstream words(text);
    std::string lhs, op, rhs, more;
    if (style.reversed && (words >> lhs >> op >> rhs) && !(words >> more) && kFlipped.count(op) &&
        std::isdigit(static_cast<unsigned char>(rhs[0])))
        return rhs + " " + kFlipped.at(op) + " " + lhs;
    // Every comparison of a condition without && or ||: its sides swapped.
    if (style.reversedAll && text.find("&&") == std::string::npos && text.find("||") == std::string::npos) {
        std::istringstream all(text);
        std::string left, comparison, word, right;
        if (all >> left >> comparison && kFlipped.count(comparison)) {
            while (all >> word) right += (right.empty() ? "" : " ") + word;
            if (!right.empty()) return right + " " + kFlipped.at(comparison) + " " + left;
        }
    }
    return text;
}

// "x += 1" and "x -= 1" as the examinee writes increments; "x += y" in
// long hand where they do.
std::string step(const std::string& text, const Style& style) {
    std::istringstream words(text);
    std::string target, op, value, more;
    if (!(words >> target >> op >> value) || (words >> more)) return text;
    if ((op == "+=" || op == "-=") && value == "1") {
        std::string sign = op.substr(0, 1);
        switch (style.increments) {
        case 0: return target + sign + sign;
        case 1: return sign + sign + target;
        case 2: return target + " " + op + " 1";
        default: return target + " = " + target + " " + sign + " 1";
        }
    }
    if (style.longHand && op.size() == 2 && op[1] == '=' && std::string("+-*/%").find(op[0]) != std::string::npos)
        return target + " = " + target + " " + op[0] + " " + value;
    return text;
}

std::string statement(const std::string& text, const Style& style) {
    std::string body = text.substr(0, text.size() - 1);  // without its ;
    return step(body, style) + ";";
}

struct Renderer {
    const Style& style;
    const std::vector<std::string>& names;
    std::vector<std::string> out;

    std::string pad(int depth) const { return std::string(static_cast<size_t>(style.indent * depth), ' '); }
    void line(int depth, std::string text) {
        if (!style.spaces) text = squeezed(text);
        out.push_back(pad(depth) + text);
    }

    // Renders lines[from, to) at depth; returns where it stopped (an E or to).
    size_t block(const std::vector<std::string>& lines, size_t from, size_t to, int depth) {
        size_t i = from;
        while (i < to && lines[i] != "E") i = one(lines, i, to, depth);
        return i;
    }

    // The body of a loop or if: braces by style; extra lines after it.
    size_t body(const std::vector<std::string>& lines, size_t from, size_t to, int depth,
                const std::string& head, const std::vector<std::string>& extra) {
        Renderer inner{style, names, {}};
        size_t end = inner.block(lines, from, to, depth + 1);
        for (const std::string& text : extra) inner.line(depth + 1, text);
        bool single = inner.out.size() == 1;
        if (single && style.fewBraces) {
            line(depth, head);
            out.insert(out.end(), inner.out.begin(), inner.out.end());
        } else if (style.allman) {
            line(depth, head);
            line(depth, "{");
            out.insert(out.end(), inner.out.begin(), inner.out.end());
            line(depth, "}");
        } else {
            line(depth, head + " {");
            out.insert(out.end(), inner.out.begin(), inner.out.end());
            line(depth, "}");
        }
        return end < to ? end + 1 : end;
    }

    size_t one(const std::vector<std::string>& lines, size_t i, size_t to, int depth) {
        std::string text = replaced(lines[i].substr(2), names);
        switch (lines[i][0]) {
        case 'D':
            line(depth, text);
            return i + 1;
        case 'S':
            line(depth, statement(text, style));
            return i + 1;
        case 'I':
            return body(lines, i + 1, to, depth, "if (" + condition(text, style) + ")", {});
        case 'L': {
            std::string init = text.substr(0, text.find('|'));
            std::string rest = text.substr(text.find('|') + 1);
            std::string test = condition(rest.substr(0, rest.find('|')), style);
            std::string stepText = rest.substr(rest.find('|') + 1);
            std::string stepped = stepText.empty() ? "" : step(stepText, style);
            if (style.preferWhile || (init.empty() && stepText.empty())) {
                if (!init.empty()) line(depth, init + ";");
                std::vector<std::string> extra;
                if (!stepped.empty()) extra.push_back(stepped + ";");
                return body(lines, i + 1, to, depth, "while (" + test + ")", extra);
            }
            return body(lines, i + 1, to, depth,
                        "for (" + init + "; " + test + "; " + stepped + ")", {});
        }
        default:
            return i + 1;
        }
    }
};

// The lines of an approach with the touches taken (a touch line and its
// body dropped where not), top-level declarations in the given order, and
// a harmless line inserted.
std::vector<std::string> realised(const Approach& approach, const Content& content) {
    // The alternatives chosen, in order.
    std::vector<std::string> resolved;
    size_t choice = 0;
    for (std::string line : approach.lines) {
        for (size_t at; (at = line.find('{')) != std::string::npos;) {
            size_t end = line.find('}', at);
            std::vector<std::string> options;
            std::stringstream list(line.substr(at + 1, end - at - 1));
            for (std::string option; std::getline(list, option, '|');) options.push_back(option);
            if (line[end - 1] == '|') options.push_back("");
            int chosen = choice < content.choices.size() ? content.choices[choice] : 0;
            ++choice;
            line.replace(at, end - at + 1, options[static_cast<size_t>(chosen) % options.size()]);
        }
        resolved.push_back(line);
    }
    std::vector<std::string> lines;
    size_t touch = 0;
    for (size_t i = 0; i < resolved.size(); ++i) {
        const std::string& text = resolved[i];
        if (text[0] != '?') {
            lines.push_back(text);
            continue;
        }
        bool taken = content.touches[touch++];
        std::string line = text.substr(text.find(' ') + 1);
        // The touched line and, for an L or I, its body to its E.
        std::vector<std::string> group = {line};
        if (line[0] == 'L' || line[0] == 'I') {
            int depth = 1;
            while (depth > 0 && ++i < resolved.size()) {
                const std::string& next = resolved[i];
                if (next[0] == 'L' || next[0] == 'I') ++depth;
                if (next == "E") --depth;
                group.push_back(next);
            }
        }
        if (taken) lines.insert(lines.end(), group.begin(), group.end());
    }
    if (!content.order.empty()) {
        std::vector<std::string> declarations;
        size_t count = 0;
        while (count < lines.size() && lines[count][0] == 'D') declarations.push_back(lines[count++]);
        for (size_t k = 0; k < content.order.size() && k < count; ++k)
            lines[k] = declarations[static_cast<size_t>(content.order[k]) % count];
    }
    if (content.inserted) lines.insert(lines.begin(), "D int $3 = 0;");
    // Declarations of one type next to each other as one, or one of
    // several names as one each.
    if (content.mergedDeclarations) {
        std::vector<std::string> merged;
        for (const std::string& line : lines) {
            const std::string type = line[0] == 'D' ? line.substr(2, line.find(' ', 2) - 2) : "";
            if (line[0] == 'D' && !merged.empty() && merged.back()[0] == 'D' &&
                merged.back().compare(2, type.size() + 1, type + " ") == 0 && line.find('[') == std::string::npos &&
                merged.back().find('[') == std::string::npos) {
                merged.back().pop_back();  // its ;
                merged.back() += ", " + line.substr(2 + type.size() + 1);
            } else {
                merged.push_back(line);
            }
        }
        lines.swap(merged);
    }
    if (content.splitDeclarations) {
        std::vector<std::string> split;
        for (const std::string& line : lines) {
            if (line[0] != 'D' || line.find(',') == std::string::npos || line.find('(') != std::string::npos) {
                split.push_back(line);
                continue;
            }
            const std::string type = line.substr(2, line.find(' ', 2) - 2);
            std::stringstream names(line.substr(2 + type.size() + 1, line.size() - 2 - type.size() - 2));
            for (std::string name; std::getline(names, name, ',');) {
                while (!name.empty() && name[0] == ' ') name.erase(0, 1);
                split.push_back("D " + type + " " + name + ";");
            }
        }
        lines.swap(split);
    }
    return lines;
}

std::vector<std::string> placeCode(const Place& place, const Content& content, const Style& style,
                                   const std::vector<std::string>& names) {
    if (content.approach < 0) {
        if (!content.wrong) return {};
        static const char* const kWrong[] = {"sum = n;", "best = a[1];", "count = n / 10;", "fact = n;",
                                             "n = n;", "sum = 0;"};
        return {std::string(kWrong[content.mistake % 6])};
    }
    const Approach& approach = place.approaches[static_cast<size_t>(content.approach)];
    Renderer renderer{style, names, {}};
    std::vector<std::string> lines = realised(approach, content);
    renderer.block(lines, 0, lines.size(), 1);
    std::vector<std::string> out = renderer.out;
    if (style.comments && place.kind == kRegion && !out.empty())
        out.insert(out.begin(), std::string(static_cast<size_t>(style.indent), ' ') + "/* my answer */");
    return out;
}

// ---------------------------------------------------------------------------
// The cohort

struct Cohort {
    std::string title;
    std::vector<Place> places;
    std::vector<Examinee> examinees;
    std::set<std::pair<int, int>> colluding;   ///< pairs, lower index first
    std::set<std::pair<int, int>> noEvidence;  ///< of them, those that copied textbook answers only
    /// Of them, those that share a copied answer that at most 1% of the
    /// cohort (and at least 3) wrote, or a change to the fixed text of
    /// their own: rare evidence.
    std::set<std::pair<int, int>> rareEvidence;
    /// Of them, those whose shared answers and change are rarer, by the
    /// generator's own counts, than what any honest pair of the cohort
    /// shares by chance: a copy that content alone tells apart.
    std::set<std::pair<int, int>> clearEvidence;
    std::map<std::pair<int, int>, std::vector<size_t>> copiedPlaces;  ///< by colluding pair
    std::set<std::pair<int, int>> styleTwins;
    /// Colluding pairs that copied 2 or 3 places and wrote the others
    /// themselves, and of them those whose copied places include an answer
    /// fewer than 2% of the cohort wrote.
    std::set<std::pair<int, int>> partial, partialRare;
    std::vector<std::map<std::string, int>> popularity;  ///< by place: content key -> examinees
    /// Rings of four: the writer first, two who copied every place, and
    /// one who took the writer's rarest answers that are no textbook one,
    /// in three places of four.
    std::vector<std::vector<int>> ringsOfFour;
    /// Every region's answer begins by reading the input with the loop the
    /// exam prescribes and ends by handing its result to the function it
    /// gives, in the examinee's own style and names (withPrescribedCode).
    bool prescribed = false;
};

std::string contentKey(const Content& content) {
    std::string key = std::to_string(content.approach) + (content.wrong ? "w" + std::to_string(content.mistake) : "");
    for (bool touch : content.touches) key += touch ? '1' : '0';
    key += ':';
    for (int choice : content.choices) key += static_cast<char>('0' + choice);
    return key;
}

// Whether a place was left blank.
bool blank(const Content& content) { return content.approach < 0 && !content.wrong; }

// Whether a place's content is the textbook answer, untouched.
bool textbook(const Place& place, const Content& content) {
    const bool textbookApproach =
        content.approach == 0 ||
        (content.approach > 0 && place.approaches[static_cast<size_t>(content.approach)].longHandTextbook);
    return textbookApproach &&
           std::none_of(content.touches.begin(), content.touches.end(), [](bool t) { return t; }) &&
           std::all_of(content.choices.begin(), content.choices.end(), [](int c) { return c == 0; });
}

// How rare what two examinees share is, by the generator's own counts:
// for each place where they wrote the same content (blank aside), and
// for the same change to the fixed text, the logarithm of the cohort's
// size over the number who wrote it. Names and style are left out.
double sharedRarity(const Cohort& cohort, const std::vector<std::map<std::string, int>>& changes,
                    const std::vector<std::string>& keys, size_t a, size_t b) {
    const size_t places = cohort.places.size();
    const double size = static_cast<double>(cohort.examinees.size());
    double rarity = 0;
    for (size_t p = 0; p < places; ++p) {
        const std::string& key = keys[a * places + p];
        if (blank(cohort.examinees[a].places[p]) || key != keys[b * places + p]) continue;
        rarity += std::log(size / cohort.popularity[p].at(key));
    }
    const std::string& change = cohort.examinees[a].fixedChange;
    if (!change.empty() && change == cohort.examinees[b].fixedChange)
        rarity += std::log(size / changes[0].at(change));
    return rarity;
}

// The colluding pairs whose shared content is rarer than that of every
// honest pair: each pair of the cohort is weighed (a pass over all pairs,
// which the benchmark may afford for the cohorts it judges, not for the
// ones it only times, and the tool never does).
void markClearEvidence(Cohort* cohortPointer) {
    Cohort& cohort = *cohortPointer;
    const size_t size = cohort.examinees.size(), places = cohort.places.size();
    std::vector<std::string> keys;
    for (const Examinee& examinee : cohort.examinees)
        for (size_t p = 0; p < places; ++p) keys.push_back(contentKey(examinee.places[p]));
    std::vector<std::map<std::string, int>> changes(1);
    for (const Examinee& examinee : cohort.examinees)
        if (!examinee.fixedChange.empty()) ++changes[0][examinee.fixedChange];
    double honestMost = 0;
    for (size_t a = 0; a < size; ++a)
        for (size_t b = a + 1; b < size; ++b)
            if (!cohort.colluding.count({static_cast<int>(a), static_cast<int>(b)}))
                honestMost = std::max(honestMost, sharedRarity(cohort, changes, keys, a, b));
    for (const auto& pair : cohort.colluding)
        if (sharedRarity(cohort, changes, keys, static_cast<size_t>(pair.first), static_cast<size_t>(pair.second)) >
            honestMost)
            cohort.clearEvidence.insert(pair);
}

Cohort makeCohort(int size, uint64_t seed, int ringsOfFour = 0, const Task& task = kTasks[0]) {
    std::mt19937_64 random(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    Cohort cohort;
    cohort.title = task.title;
    cohort.places = task.places();
    const size_t placeCount = cohort.places.size();
    cohort.examinees.resize(static_cast<size_t>(size));
    static const char* const kCommonChanges[] = {"    system(\"pause\");", "    getchar();"};
    for (int e = 0; e < size; ++e) {
        Examinee& examinee = cohort.examinees[static_cast<size_t>(e)];
        examinee.style = randomStyle(random);
        for (size_t p = 0; p < placeCount; ++p) {
            examinee.places.push_back(randomContent(cohort.places[p], random));
            examinee.places.back().mistake = static_cast<int>((static_cast<size_t>(e) + p) % 6);
            examinee.placeNames[p] = randomNames(random);
        }
        if (chance(0.08)) examinee.fixedChange = kCommonChanges[random() % 2];
        else if (chance(0.02)) examinee.fixedChange = "    printf(\"check " + std::to_string(random() % 100000) + "\\n\");";
        // Habits of a person's own, the same in every place: one in ten a
        // name few use for every loop, one in ten every comparison
        // reversed, one in ten while for every loop.
        if (chance(0.1)) {
            const std::string own = kPersonalNames[random() % std::size(kPersonalNames)];
            for (size_t p = 0; p < placeCount; ++p) {
                std::vector<std::string>& names = examinee.placeNames[p];
                if (std::find(names.begin() + 1, names.end(), own) == names.end()) names[0] = own;
            }
        }
        if (chance(0.1)) examinee.style.reversedAll = true;
        if (chance(0.1)) examinee.style.preferWhile = true;
    }
    // Style twins: a rare style in common, answers of their own.
    for (int e = 0; e + 1 < size; e += 37) {
        int twin = e + 1 + static_cast<int>(random() % 5);
        if (twin >= size) break;
        Style rare = randomStyle(random);
        rare.reversed = true;
        rare.increments = 3;
        rare.longHand = true;
        rare.allman = true;
        rare.preferWhile = true;
        cohort.examinees[static_cast<size_t>(e)].style = rare;
        cohort.examinees[static_cast<size_t>(twin)].style = rare;
        cohort.examinees[static_cast<size_t>(e)].styleTwin = twin;
        cohort.examinees[static_cast<size_t>(twin)].styleTwin = e;
        cohort.styleTwins.insert({e, twin});
    }
    // Colluders: about 6% of the cohort in pairs, 2% in triples.
    std::vector<int> free;
    for (int e = 0; e < size; ++e)
        if (cohort.examinees[static_cast<size_t>(e)].styleTwin < 0) free.push_back(e);
    std::shuffle(free.begin(), free.end(), random);
    size_t next = 0;
    // A copy of all places, of each with even chance, or of 2 or 3 places
    // (the copier's others their own), disguised.
    enum Extent { kAll, kSome, kTwoOrThree };
    auto copy = [&](int source, int copier, Extent extent, const std::vector<bool>& chosen) {
        Examinee& from = cohort.examinees[static_cast<size_t>(source)];
        Examinee& to = cohort.examinees[static_cast<size_t>(copier)];
        to.source = source;
        to.copied.assign(placeCount, false);
        bool keepsNames = chance(0.3), keepsStyle = chance(0.3);
        if (keepsStyle) to.style = from.style;
        else if (chance(0.3)) to.style.reversedAll = true;  // comparisons between variables reversed
        const double merges = chance(0.5) ? 0.5 : 0.0, splits = chance(0.5) ? 0.5 : 0.0;
        for (size_t p = 0; p < placeCount; ++p) {
            if (extent == kSome && !chance(0.5)) continue;
            if (extent == kTwoOrThree && !chosen[p]) continue;
            to.copied[p] = true;
            to.places[p] = from.places[p];
            if (keepsNames) to.placeNames[p] = from.placeNames[p];
            if (chance(0.3)) to.places[p].order = {1, 0};
            if (chance(0.25) && cohort.places[p].kind == kRegion && to.places[p].approach >= 0)
                to.places[p].inserted = true;
            to.places[p].mergedDeclarations = chance(merges);
            to.places[p].splitDeclarations = chance(splits);
        }
        if (!from.fixedChange.empty() && chance(0.8)) to.fixedChange = from.fixedChange;
    };
    const int pairs = size * 3 / 100, triples = size * 2 / 300;
    std::vector<std::vector<int>> rings;
    for (int k = 0; k < pairs && next + 2 <= free.size(); ++k, next += 2) rings.push_back({free[next], free[next + 1]});
    for (int k = 0; k < triples && next + 3 <= free.size(); ++k, next += 3)
        rings.push_back({free[next], free[next + 1], free[next + 2]});
    for (int k = 0; k < ringsOfFour && next + 4 <= free.size(); ++k, next += 4) {
        rings.push_back({free[next], free[next + 1], free[next + 2], free[next + 3]});
        cohort.ringsOfFour.push_back(rings.back());
    }
    // The fourth of a ring of four: the writer's rarest answers that are no
    // textbook one, in three places of four, in names and a style of its own.
    auto takePart = [&](int source, int taker) {
        const Examinee& from = cohort.examinees[static_cast<size_t>(source)];
        Examinee& to = cohort.examinees[static_cast<size_t>(taker)];
        to.source = source;
        to.copied.assign(placeCount, false);
        std::vector<std::pair<int, size_t>> byRarity;  // (examinees who wrote it, place)
        for (size_t p = 0; p < placeCount; ++p) {
            if (blank(from.places[p]) || textbook(cohort.places[p], from.places[p])) continue;
            const std::string key = contentKey(from.places[p]);
            int writers = 0;
            for (const Examinee& examinee : cohort.examinees) writers += contentKey(examinee.places[p]) == key;
            byRarity.push_back({writers, p});
        }
        std::sort(byRarity.begin(), byRarity.end());
        for (size_t taken = 0; taken < byRarity.size() && taken < placeCount * 3 / 4; ++taken) {
            const size_t p = byRarity[taken].second;
            to.copied[p] = true;
            to.places[p] = from.places[p];
        }
    };
    // Partial copiers: a pair for every 100 examinees, each copying 2 or 3
    // places of the writer's, among them at least one the writer answered
    // in a way of their own.
    const int partialPairs = std::max(2, size / 100);
    std::vector<std::vector<int>> partialRings;
    for (int k = 0; k < partialPairs && next + 2 <= free.size(); ++k, next += 2)
        partialRings.push_back({free[next], free[next + 1]});
    for (const std::vector<int>& ring : rings) {
        bool all = ring.size() == 4 || chance(0.6);
        for (size_t m = 1; m < ring.size(); ++m) {
            if (ring.size() == 4 && m == 3)
                takePart(ring[0], ring[m]);
            else
                copy(ring[0], ring[m], all ? kAll : kSome, {});
        }
        for (size_t x = 0; x < ring.size(); ++x)
            for (size_t y = x + 1; y < ring.size(); ++y) {
                std::pair<int, int> pair = std::minmax(ring[x], ring[y]);
                cohort.colluding.insert(pair);
                // Evidence: a place both copied from the writer that is no
                // untouched textbook answer, or a change to the fixed text.
                const Examinee& a = cohort.examinees[static_cast<size_t>(ring[x])];
                const Examinee& b = cohort.examinees[static_cast<size_t>(ring[y])];
                bool evidence = !a.fixedChange.empty() && a.fixedChange == b.fixedChange &&
                                a.fixedChange.find("check") != std::string::npos;
                for (size_t p = 0; p < placeCount; ++p) {
                    bool bothHaveIt = (x == 0 || a.copied[p]) && b.copied[p];
                    const Content& content = b.places[p];
                    if (bothHaveIt && !blank(content) && !textbook(cohort.places[p], content)) evidence = true;
                    if (bothHaveIt) cohort.copiedPlaces[pair].push_back(p);
                }
                if (!evidence) cohort.noEvidence.insert(pair);
                if (!a.fixedChange.empty() && a.fixedChange == b.fixedChange &&
                    a.fixedChange.find("check") != std::string::npos)
                    cohort.rareEvidence.insert(pair);
            }
    }
    for (const std::vector<int>& ring : partialRings) {
        const int writer = ring[0], copier = ring[1];
        std::vector<size_t> order(placeCount);
        for (size_t p = 0; p < placeCount; ++p) order[p] = p;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<bool> chosen(placeCount, false);
        const size_t count = 2 + random() % 2;
        for (size_t k = 0; k < count; ++k) chosen[order[k]] = true;
        // The first of them answered in a way of the writer's own.
        Content& own = cohort.examinees[static_cast<size_t>(writer)].places[order[0]];
        for (int tries = 0; tries < 50 && (blank(own) || own.wrong || textbook(cohort.places[order[0]], own)); ++tries)
            own = randomContent(cohort.places[order[0]], random);
        copy(writer, copier, kTwoOrThree, chosen);
        const std::pair<int, int> pair = std::minmax(writer, copier);
        cohort.colluding.insert(pair);
        cohort.partial.insert(pair);
        bool evidence = false;
        for (size_t p = 0; p < placeCount; ++p)
            if (chosen[p]) {
                cohort.copiedPlaces[pair].push_back(p);
                const Content& content = cohort.examinees[static_cast<size_t>(copier)].places[p];
                if (!blank(content) && !textbook(cohort.places[p], content)) evidence = true;
            }
        if (!evidence) cohort.noEvidence.insert(pair);
    }
    cohort.popularity.resize(placeCount);
    for (const Examinee& examinee : cohort.examinees)
        for (size_t p = 0; p < placeCount; ++p) ++cohort.popularity[p][contentKey(examinee.places[p])];
    const int rare = std::max(3, size / 100);
    for (const auto& entry : cohort.copiedPlaces)
        for (size_t p : entry.second) {
            const Content& content = cohort.examinees[static_cast<size_t>(entry.first.second)].places[p];
            if (!blank(content) && cohort.popularity[p].at(contentKey(content)) <= rare)
                cohort.rareEvidence.insert(entry.first);
        }
    for (const auto& pair : cohort.partial)
        for (size_t p : cohort.copiedPlaces[pair]) {
            const Content& content = cohort.examinees[static_cast<size_t>(pair.second)].places[p];
            if (!blank(content) && cohort.popularity[p].at(contentKey(content)) * 50 < size)
                cohort.partialRare.insert(pair);
        }
    return cohort;
}

// The code the exam prescribes around each region's answer, in the
// examinee's style: the reading loop in the place's loop name, and the
// result handed over.
std::vector<std::string> prescribedAround(const std::vector<std::string>& answer, const Examinee& examinee,
                                          const std::vector<std::string>& names) {
    const Approach reading{100, {"S n = read_count();", "L $0 = 0|$0 < n|$0 += 1",
                                 examinee.pointerHabit ? "S scanf(\"%d\", a + $0);" : "S scanf(\"%d\", &a[$0]);",
                                 "E"}};
    const Approach handing{100, examinee.flushHabit
                                    ? std::vector<std::string>{"S put_answer(sum);", "S fflush(stdout);"}
                                    : std::vector<std::string>{"S put_answer(sum);"}};
    Renderer before{examinee.style, names, {}}, after{examinee.style, names, {}};
    before.block(reading.lines, 0, reading.lines.size(), 1);
    after.block(handing.lines, 0, handing.lines.size(), 1);
    std::vector<std::string> lines = before.out;
    lines.insert(lines.end(), answer.begin(), answer.end());
    lines.insert(lines.end(), after.out.begin(), after.out.end());
    return lines;
}

// The examinee's code, place by place, as lines.
std::vector<std::vector<std::string>> examineeCode(const Cohort& cohort, size_t e) {
    const Examinee& examinee = cohort.examinees[e];
    std::vector<std::vector<std::string>> code;
    for (size_t p = 0; p < cohort.places.size(); ++p) {
        code.push_back(placeCode(cohort.places[p], examinee.places[p], examinee.style, examinee.placeNames[p]));
        if (cohort.prescribed && cohort.places[p].kind == kRegion)
            code.back() = prescribedAround(code.back(), examinee, examinee.placeNames[p]);
    }
    return code;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string templateText(const std::string& title, const std::vector<Place>& places) {
    std::vector<std::string> lines = {"/* " + std::string(kExam) + ": " + title + " */"};
    lines.insert(lines.end(), std::begin(kHead), std::end(kHead));
    std::string holder(30, '_');
    for (const Place& place : places) {
        if (place.kind == kRegion) {
            lines.push_back(placeMarker(kRegion));
            for (int k = 0; k < 12; ++k) lines.push_back("");
            lines.push_back("/* User Code End */");
        } else if (place.kind == kLineSlot) {
            lines.push_back(placeMarker(kLineSlot));
            lines.push_back("    " + holder);
        } else {
            lines.push_back("    " + holder + placeMarker(kInlineSlot));
        }
    }
    lines.insert(lines.end(), std::begin(kTail), std::end(kTail));
    return joinLines(lines);
}

std::string submissionText(const Cohort& cohort, size_t e) {
    const Examinee& examinee = cohort.examinees[e];
    std::vector<std::vector<std::string>> code = examineeCode(cohort, e);
    std::vector<std::string> lines = {"/* " + std::string(kExam) + ": " + cohort.title + " */"};
    lines.insert(lines.end(), std::begin(kHead), std::end(kHead));
    std::string holder(30, '_');
    for (size_t p = 0; p < cohort.places.size(); ++p) {
        const std::vector<std::string>& mine = code[p];
        std::string single = mine.empty() ? holder : mine.front().substr(mine.front().find_first_not_of(' '));
        if (cohort.places[p].kind == kRegion) {
            lines.push_back(placeMarker(kRegion));
            lines.insert(lines.end(), mine.begin(), mine.end());
            lines.push_back("/* User Code End */");
        } else if (cohort.places[p].kind == kLineSlot) {
            lines.push_back(placeMarker(kLineSlot));
            lines.push_back("    " + single);
        } else {
            lines.push_back("    " + single + placeMarker(kInlineSlot));
        }
    }
    lines.push_back(kTail[0]);
    if (!examinee.fixedChange.empty()) lines.push_back(examinee.fixedChange);
    lines.insert(lines.end(), std::begin(kTail) + 1, std::end(kTail));
    return joinLines(lines);
}

// ---------------------------------------------------------------------------
// Files and processes

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) fail("cannot write " + path);
}

std::string fileName(size_t e) {
    char name[32];
    snprintf(name, sizeof name, "s%05zu.c", e);
    return name;
}

void removeTree(const std::string& path) {
    std::string command = "rm -rf '" + path + "'";
    if (system(command.c_str()) != 0) fail("cannot remove " + path);
}

// Writes the template, the submissions (in folders of 100) and, for the
// peers, each examinee's code alone.
// Only the examinees from first to last (excluded), each named by its
// index in the cohort.
void writeCohort(const Cohort& cohort, const std::string& folder, size_t first = 0, size_t last = SIZE_MAX) {
    removeTree(folder);
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/subs").c_str(), 0755);
    mkdir((folder + "/code").c_str(), 0755);
    writeBytes(folder + "/template.c", templateText(cohort.title, cohort.places));
    for (size_t e = first; e < std::min(last, cohort.examinees.size()); ++e) {
        std::string room = folder + "/subs/room" + std::to_string(e / 100);
        mkdir(room.c_str(), 0755);
        writeBytes(room + "/" + fileName(e), submissionText(cohort, e));
        std::string code;
        for (const auto& place : examineeCode(cohort, e)) code += joinLines(place);
        writeBytes(folder + "/code/" + fileName(e), code);
    }
}

struct Measure {
    double seconds = 0;
    long peakKilobytes = 0;
    int status = 0;
};

// Runs a command with its output to outputPath; its time, peak memory and
// exit status.
Measure run(const std::vector<std::string>& arguments, const std::string& outputPath, double timeoutSeconds = 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) fail("cannot run " + arguments[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // The peak resident size from /proc while it runs: a spawned child's
    // own rusage starts from this process's pages, which would hide it.
    long peak = 0;
    std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
    for (;;) {
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        std::ifstream proc(statusPath);
        for (std::string line; std::getline(proc, line);)
            if (line.compare(0, 6, "VmHWM:") == 0) peak = std::max(peak, std::atol(line.c_str() + 6));
        if (timeoutSeconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeoutSeconds) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return {timeoutSeconds, peak, -1};
        }
        usleep(2000);
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), peak,
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

// ---------------------------------------------------------------------------
// Scores and quality

using PairScores = std::unordered_map<uint64_t, double>;

uint64_t pairKey(size_t a, size_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// The likelihood that a pair copied over that its two worked alone, from
// what the generator knows each wrote: where both wrote something (in a
// place, or a change to the fixed text), a copier of it has the same
// content, where an honest examinee has it by its share q of the cohort;
// the share of places a copier copies is not known, every share alike
// likely (so that the ratio is the integral over c of the product of
// 1 - c + c / q for each match and 1 - c for each difference). What a
// judge who knew who wrote what would rank by: a reference, no method.
PairScores knownContentRatio(const Cohort& cohort) {
    const size_t size = cohort.examinees.size(), places = cohort.places.size();
    // Each examinee's content by place, the last "place" their change.
    std::vector<std::string> keys;
    std::map<std::string, int> changes;
    for (const Examinee& examinee : cohort.examinees) {
        for (size_t p = 0; p < places; ++p)
            keys.push_back(blank(examinee.places[p]) ? "" : contentKey(examinee.places[p]));
        keys.push_back(examinee.fixedChange);
        if (!examinee.fixedChange.empty()) ++changes[examinee.fixedChange];
    }
    const size_t width = places + 1;
    auto share = [&](size_t p, const std::string& key) {
        int count = p < places ? cohort.popularity[p].at(key) : changes.at(key);
        return count / static_cast<double>(size);
    };
    PairScores scores;
    std::vector<double> terms;
    for (size_t a = 0; a < size; ++a)
        for (size_t b = a + 1; b < size; ++b) {
            // The product of (q + c (1 - q)) for the matches as a
            // polynomial of c, and the logarithm of the product of 1 / q.
            terms.assign(1, 1.0);
            double logs = 0;
            int differences = 0;
            for (size_t p = 0; p < width; ++p) {
                const std::string& mine = keys[a * width + p];
                const std::string& theirs = keys[b * width + p];
                if (mine.empty() || theirs.empty()) continue;
                if (mine != theirs) {
                    ++differences;
                    continue;
                }
                const double q = share(p, mine);
                logs -= std::log(q);
                terms.push_back(0.0);
                for (size_t k = terms.size() - 1; k > 0; --k) terms[k] = terms[k] * q + terms[k - 1] * (1 - q);
                terms[0] *= q;
            }
            if (terms.size() == 1) continue;
            // The integral of c^k (1 - c)^d over [0, 1] is k! d! / (k + d + 1)!.
            double beta = 1.0 / (differences + 1), integral = 0;
            for (size_t k = 0; k < terms.size(); ++k) {
                integral += terms[k] * beta;
                beta *= static_cast<double>(k + 1) / (static_cast<double>(k + 1) + differences + 1);
            }
            const double ratio = logs + std::log(integral);
            if (ratio > 0) scores[pairKey(a, b)] = ratio;
        }
    return scores;
}

size_t indexOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() < 7 || name[0] != 's') fail("unexpected path " + path);
    return static_cast<size_t>(std::stoul(name.substr(1, 5)));
}

PairScores readSimilarJson(const std::string& path) {
    PairScores scores;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json item = nlohmann::json::parse(line);
        if (item.contains("record")) continue;  // a group's line
        scores[pairKey(indexOfPath(item["a"]), indexOfPath(item["b"]))] = item["score"].get<double>();
    }
    return scores;
}

// sim_c's "A consists for N % of B material": the larger share of a pair.
PairScores readSimOutput(const std::string& path) {
    PairScores scores;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        size_t consists = line.find(" consists for ");
        size_t of = line.find(" % of ");
        if (consists == std::string::npos || of == std::string::npos) continue;
        std::string a = line.substr(0, consists);
        double percent = std::atof(line.c_str() + consists + 14);
        std::string b = line.substr(of + 6, line.rfind(" material") - of - 6);
        double& score = scores[pairKey(indexOfPath(a), indexOfPath(b))];
        score = std::max(score, percent / 100.0);
    }
    return scores;
}

struct Quality {
    double averagePrecision = 0;
    double precisionAtK = 0;
    int k = 0;
    int popularAlarms = 0;  ///< non-colluding pairs in the top k that share a popular answer
    int styleAlarms = 0;    ///< ... that are style twins
    int otherAlarms = 0;
    int noEvidenceFound = 0;  ///< colluding pairs without evidence scored over 0.5
};

// Whether two examinees wrote the same content in a place that a tenth
// of the cohort or more wrote.
bool sharePopular(const Cohort& cohort, size_t a, size_t b) {
    for (size_t p = 0; p < cohort.places.size(); ++p) {
        std::string key = contentKey(cohort.examinees[a].places[p]);
        if (key == contentKey(cohort.examinees[b].places[p]) &&
            cohort.popularity[p].at(key) * 10 >= static_cast<int>(cohort.examinees.size()))
            return true;
    }
    return false;
}

using PairSet = std::set<std::pair<int, int>>;

// The quality of scores where positives are the pairs to find; excluded
// pairs are neither found nor false alarms.
Quality judge(const Cohort& cohort, const PairScores& scores, const PairSet& positives, const PairSet& excluded) {
    std::vector<std::pair<double, uint64_t>> ranked;
    for (const auto& entry : scores) {
        std::pair<int, int> pair = {static_cast<int>(entry.first >> 32), static_cast<int>(entry.first & 0xffffffffu)};
        if (excluded.count(pair)) continue;
        ranked.push_back({entry.second, entry.first});
    }
    // Highest first; among equal scores the innocent first (no luck).
    auto positive = [&](uint64_t key) {
        return positives.count({static_cast<int>(key >> 32), static_cast<int>(key & 0xffffffffu)}) > 0;
    };
    std::sort(ranked.begin(), ranked.end(), [&](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first > y.first;
        return positive(x.second) < positive(y.second);
    });
    Quality quality;
    const int wanted = static_cast<int>(positives.size());
    quality.k = wanted;
    int found = 0;
    double sum = 0;
    for (size_t r = 0; r < ranked.size(); ++r) {
        if (ranked[r].first <= 0) break;
        uint64_t key = ranked[r].second;
        if (positive(key)) {
            ++found;
            sum += static_cast<double>(found) / static_cast<double>(r + 1);
        }
        if (static_cast<int>(r) < wanted) {
            if (positive(key)) {
                quality.precisionAtK += 1;
            } else {
                size_t a = key >> 32, b = key & 0xffffffffu;
                if (cohort.styleTwins.count({static_cast<int>(a), static_cast<int>(b)})) ++quality.styleAlarms;
                else if (sharePopular(cohort, a, b)) ++quality.popularAlarms;
                else ++quality.otherAlarms;
            }
        }
    }
    quality.averagePrecision = wanted > 0 ? sum / wanted : 0;
    quality.precisionAtK = wanted > 0 ? quality.precisionAtK / wanted : 0;
    for (const auto& pair : cohort.noEvidence) {
        auto at = scores.find(pairKey(static_cast<size_t>(pair.first), static_cast<size_t>(pair.second)));
        if (at != scores.end() && at->second >= 0.5) ++quality.noEvidenceFound;
    }
    return quality;
}

// Baselines on the examinees' code as the generator wrote it.
std::string compact(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

PairScores exactPerPlace(const Cohort& cohort) {
    size_t n = cohort.examinees.size(), places = cohort.places.size();
    std::vector<std::vector<size_t>> hashes(n);
    for (size_t e = 0; e < n; ++e)
        for (const auto& place : examineeCode(cohort, e)) {
            std::string text;
            for (const std::string& line : place) text += compact(line) + "\n";
            hashes[e].push_back(text.empty() ? 0 : std::hash<std::string>()(text));
        }
    PairScores scores;
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) {
            int same = 0;
            for (size_t p = 0; p < places; ++p) same += hashes[a][p] != 0 && hashes[a][p] == hashes[b][p];
            if (same > 0) scores[pairKey(a, b)] = static_cast<double>(same) / static_cast<double>(places);
        }
    return scores;
}

PairScores tokenSetOverlap(const Cohort& cohort) {
    size_t n = cohort.examinees.size();
    std::vector<std::vector<size_t>> sets(n);
    for (size_t e = 0; e < n; ++e) {
        std::set<size_t> tokens;
        for (const auto& place : examineeCode(cohort, e))
            for (const std::string& line : place) {
                std::string word;
                for (char c : line + " ") {
                    if (wordByte(c)) {
                        word += c;
                        continue;
                    }
                    if (!word.empty()) tokens.insert(std::hash<std::string>()(word));
                    word.clear();
                    if (c != ' ') tokens.insert(std::hash<std::string>()(std::string(1, c)));
                }
            }
        sets[e].assign(tokens.begin(), tokens.end());
    }
    PairScores scores;
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) {
            std::vector<size_t> common;
            std::set_intersection(sets[a].begin(), sets[a].end(), sets[b].begin(), sets[b].end(),
                                  std::back_inserter(common));
            size_t together = sets[a].size() + sets[b].size() - common.size();
            if (!common.empty()) scores[pairKey(a, b)] = static_cast<double>(common.size()) / static_cast<double>(together);
        }
    return scores;
}

std::vector<std::string> filesIn(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> files;
    std::string command = "find '" + folder + "' -name '" + pattern + "' -type f | sort";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) fail("cannot list " + folder);
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string path = line;
        if (!path.empty() && path.back() == '\n') path.pop_back();
        files.push_back(path);
    }
    pclose(pipe);
    return files;
}

// Judges scores against both sets of positives and prints a row.
Quality printQualityRow(const char* name, const Cohort& cohort, const PairScores& scores, double seconds,
                        bool timedOut) {
    if (timedOut) {
        printf("  %-34s %6s %6s %9s %7s %8s %8s   %s\n", name, "-", "-", "-", "-", "-", "-", "(did not finish in time)");
        return {};
    }
    PairSet withEvidence, notRare, notClear;
    for (const auto& pair : cohort.colluding) {
        if (!cohort.noEvidence.count(pair)) withEvidence.insert(pair);
        if (!cohort.rareEvidence.count(pair)) notRare.insert(pair);
        if (!cohort.clearEvidence.count(pair)) notClear.insert(pair);
    }
    Quality quality = judge(cohort, scores, withEvidence, cohort.noEvidence);
    Quality rare = judge(cohort, scores, cohort.rareEvidence, notRare);
    Quality clear = judge(cohort, scores, cohort.clearEvidence, notClear);
    printf("  %-34s %6.3f %6.3f %4d/%-4d %7.3f %8.3f %7.2fs   popular %d, style %d, other %d\n", name,
           quality.averagePrecision, quality.precisionAtK,
           static_cast<int>(std::lround(quality.precisionAtK * quality.k)), quality.k, rare.averagePrecision,
           clear.averagePrecision, seconds, quality.popularAlarms, quality.styleAlarms, quality.otherAlarms);
    return quality;
}

// Runs command (an answer-audit similar run) with its output to outputPath;
// a run that failed (not status 0 or 1) ends the benchmark.
Measure runSimilar(const std::vector<std::string>& command, const std::string& outputPath) {
    Measure measure = run(command, outputPath);
    if (measure.status != 0 && measure.status != 1)
        fail("answer-audit similar ended with status " + std::to_string(measure.status));
    return measure;
}

// Every pair similar scores on the template and submissions given (and
// any further arguments), read from the JSON Lines it writes to output.
PairScores everyPairScored(const std::string& tool, const std::string& templatePath, const std::string& subs,
                           const std::string& output, const std::vector<std::string>& further = {}) {
    std::vector<std::string> command = {tool,   "similar",       templatePath, subs,     "--json",
                                        output, "--min-score",   "0.000001",   "--top",  "1000000"};
    command.insert(command.end(), further.begin(), further.end());
    runSimilar(command, "/dev/null");
    return readSimilarJson(output);
}

void measureQuality(int size, size_t task, const std::string& tool, const std::string& work) {
    Cohort cohort = makeCohort(size, 20261212u + static_cast<uint64_t>(size) + 7919u * task, 0, kTasks[task]);
    markClearEvidence(&cohort);
    std::string folder = work + "/cohort-" + std::to_string(task + 1) + "-" + std::to_string(size);
    writeCohort(cohort, folder);
    size_t copied = cohort.colluding.size();
    printf("\ntask %zu (%s), %d examinees: %zu colluding pairs, %zu of them copied textbook answers only (no evidence, "
           "scored apart), %zu share a rare copied answer or change, %zu share rarer content than any honest "
           "pair; %zu style twins\n",
           task + 1, kTasks[task].title, size, copied, cohort.noEvidence.size(), cohort.rareEvidence.size(), cohort.clearEvidence.size(),
           cohort.styleTwins.size());
    printf("  %-34s %6s %6s %9s %7s %8s %8s   %s\n", "method", "AP", "P@k", "hits@k", "AP rare", "AP clear",
           "time", "false alarms in top k");
    // Timed as staff run it; then every pair it scores, for the ranking.
    Measure similar = runSimilar(
        {tool, "similar", folder + "/template.c", folder + "/subs", "--json", folder + "/reported.json"}, "/dev/null");
    PairScores ours = everyPairScored(tool, folder + "/template.c", folder + "/subs", folder + "/similar.json");
    Quality quality = printQualityRow("answer-audit similar", cohort, ours, similar.seconds, false);
    int reported = 0, reportedColluding = 0;
    for (const auto& entry : ours)
        if (entry.second >= 0.5) {
            ++reported;
            reportedColluding += cohort.colluding.count({static_cast<int>(entry.first >> 32),
                                                         static_cast<int>(entry.first & 0xffffffffu)}) > 0;
        }
    auto start = std::chrono::steady_clock::now();
    PairScores exact = exactPerPlace(cohort);
    double exactSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printQualityRow("baseline: exact match per place", cohort, exact, exactSeconds, false);
    start = std::chrono::steady_clock::now();
    PairScores overlap = tokenSetOverlap(cohort);
    double overlapSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printQualityRow("baseline: token-set overlap", cohort, overlap, overlapSeconds, false);
    start = std::chrono::steady_clock::now();
    PairScores known = knownContentRatio(cohort);
    double knownSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printQualityRow("reference: knows who wrote what", cohort, known, knownSeconds, false);
    // Debian's similarity-tester, where installed: its C front end.
    if (system("command -v sim_c > /dev/null 2>&1") == 0) {
        for (const char* what : {"subs", "code"}) {
            std::vector<std::string> arguments = {"sim_c", "-p", "-t", "1"};
            for (const std::string& file : filesIn(folder + "/" + what, "*.c")) arguments.push_back(file);
            std::string simOutput = folder + "/sim-" + what + ".txt";
            Measure sim = run(arguments, simOutput, 300);
            std::string name = std::string("sim_c on ") + (what == std::string("subs") ? "whole files" : "examinee code");
            printQualityRow(name.c_str(), cohort, readSimOutput(simOutput), sim.seconds, sim.status < 0);
        }
    } else {
        printf("  sim_c (similarity-tester) is not installed: not compared\n");
    }
    int partialFound = 0;
    for (const auto& pair : cohort.partialRare) {
        auto at = ours.find(pairKey(static_cast<size_t>(pair.first), static_cast<size_t>(pair.second)));
        partialFound += at != ours.end() && at->second >= 0.5;
    }
    printf("  answer-audit similar reports %d pairs at its default --min-score 0.5, %d of them colluding, "
           "%d honest; %d pairs without evidence scored 0.5 or more\n",
           reported, reportedColluding, reported - reportedColluding, quality.noEvidenceFound);
    printf("  partial copies (2 or 3 of %zu places) with an answer fewer than 2%% wrote: %d of %zu found at the "
           "default cut (%zu partial copies in all)\n",
           cohort.places.size(), partialFound, cohort.partialRare.size(), cohort.partial.size());
    // Each of them: its score, and the honest pairs ranked above it by
    // similar and by the reference (where the reference ranks more than
    // two above it, the code alone cannot single it out at the cut).
    auto honestAbove = [&](const PairScores& scores, uint64_t key) {
        auto at = scores.find(key);
        const double score = at != scores.end() ? at->second : 0.0;
        int above = 0;
        for (const auto& entry : scores)
            above += entry.second > score &&
                     !cohort.colluding.count({static_cast<int>(entry.first >> 32),
                                              static_cast<int>(entry.first & 0xffffffffu)});
        return std::make_pair(score, above);
    };
    for (const auto& pair : cohort.partialRare) {
        const uint64_t key = pairKey(static_cast<size_t>(pair.first), static_cast<size_t>(pair.second));
        const auto mine = honestAbove(ours, key), reference = honestAbove(known, key);
        std::string places;
        for (size_t p : cohort.copiedPlaces.at(pair)) {
            const Content& content = cohort.examinees[static_cast<size_t>(pair.second)].places[p];
            places += (places.empty() ? "" : ", ") + std::to_string(p) + ": " +
                      (blank(content) ? std::string("blank")
                                      : std::to_string(cohort.popularity[p].at(contentKey(content))) + " wrote it");
        }
        printf("    partial copy %d ~ %d (%s): score %.3f, %d honest pairs above it; reference: %d above\n",
               pair.first, pair.second, places.c_str(), mine.first, mine.second, reference.second);
    }
}

// Small cohorts of 60 whose every region's answer holds the code the exam
// prescribes (Cohort::prescribed), next to the same cohorts without it:
// honest pairs at the default cut (a flood where the prescribed code or a
// habit in it is taken for evidence), the colluding pairs with evidence
// found at the cut, and AP; for each task and four seeds.
void measurePrescribed(const std::string& tool, const std::string& work) {
    printf("\n60 examinees whose every region's answer reads its input with the prescribed loop and hands its result\n"
           "to the prescribed function (a quarter read into a + i, a fifth flush after), next to the same cohort\n"
           "without that code\n");
    printf("  %-6s %-5s %-13s %9s %18s %6s\n", "task", "seed", "code", "honest", "colluding found", "AP");
    for (size_t task = 0; task < std::size(kTasks); ++task)
        for (uint64_t seed = 1; seed <= 4; ++seed)
            for (bool prescribed : {false, true}) {
                Cohort cohort = makeCohort(60, 5150u + seed + 31u * task, 0, kTasks[task]);
                std::mt19937_64 habits(seed * 977u + task);
                cohort.prescribed = prescribed;
                for (Examinee& examinee : cohort.examinees) {
                    examinee.pointerHabit = habits() % 4 == 0;
                    examinee.flushHabit = habits() % 5 == 0;
                }
                const std::string folder = work + "/prescribed-" + std::to_string(task + 1) + "-" +
                                           std::to_string(seed) + (prescribed ? "" : "-plain");
                writeCohort(cohort, folder);
                const PairScores scores =
                    everyPairScored(tool, folder + "/template.c", folder + "/subs", folder + "/similar.json");
                PairSet withEvidence;
                for (const auto& pair : cohort.colluding)
                    if (!cohort.noEvidence.count(pair)) withEvidence.insert(pair);
                int honest = 0, found = 0;
                for (const auto& entry : scores) {
                    if (entry.second < 0.5) continue;
                    const std::pair<int, int> pair = {static_cast<int>(entry.first >> 32),
                                                      static_cast<int>(entry.first & 0xffffffffu)};
                    if (!cohort.colluding.count(pair)) ++honest;
                    found += withEvidence.count(pair) > 0;
                }
                const Quality quality = judge(cohort, scores, withEvidence, cohort.noEvidence);
                printf("  %-6zu %-5llu %-13s %9d %11d of %-4zu %6.3f\n", task + 1,
                       static_cast<unsigned long long>(seed), prescribed ? "prescribed" : "plain", honest, found,
                       withEvidence.size(), quality.averagePrecision);
            }
}

// similar with three earlier years' cohorts of the same size (--past),
// against the cohort alone (alone: its median measure).
// Rings of four (1% of the cohort in them) added to a cohort: AP with
// them, next to the cohort's without (measureQuality), and the share of
// ring members that similar puts in their writer's group.
void measureRings(int size, const std::string& tool, const std::string& work) {
    // The cohort of measureQuality, some of its honest examinees now rings.
    Cohort cohort = makeCohort(size, 20261212u + static_cast<uint64_t>(size), std::max(1, size / 400));
    markClearEvidence(&cohort);
    std::string folder = work + "/rings-" + std::to_string(size);
    writeCohort(cohort, folder);
    const std::string table = folder + "/table.txt";
    Measure similar = runSimilar({tool, "similar", folder + "/template.c", folder + "/subs"}, table);
    const PairScores scores = everyPairScored(tool, folder + "/template.c", folder + "/subs", folder + "/similar.json");
    // The groups of the table: "group N: ..." and a line per member.
    std::map<size_t, int> groupOf;
    std::ifstream in(table);
    int group = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("group ", 0) == 0) {
            group = std::atoi(line.c_str() + 6);
        } else if (group > 0 && line.rfind("    ", 0) == 0) {
            std::string path = line.substr(4, line.find("  ", 4) - 4);
            groupOf[indexOfPath(path)] = group;
        } else if (line.rfind("  near: ", 0) != 0) {
            group = 0;
        }
    }
    // Honest members drawn in: a member of a group with no colluding pair
    // with any other member of it.
    std::map<int, std::vector<size_t>> groups;
    for (const auto& entry : groupOf) groups[entry.second].push_back(entry.first);
    size_t drawnIn = 0, grouped = 0;
    for (const auto& entry : groups)
        for (size_t member : entry.second) {
            ++grouped;
            bool colluding = false;
            for (size_t other : entry.second)
                colluding = colluding || (other != member &&
                                          cohort.colluding.count(std::minmax(static_cast<int>(member),
                                                                             static_cast<int>(other))) > 0);
            drawnIn += !colluding;
        }
    size_t members = 0, found = 0, fourthFound = 0;
    for (const std::vector<int>& ring : cohort.ringsOfFour) {
        auto writer = groupOf.find(static_cast<size_t>(ring[0]));
        for (size_t m = 0; m < ring.size(); ++m) {
            ++members;
            auto at = groupOf.find(static_cast<size_t>(ring[m]));
            const bool inGroup = writer != groupOf.end() && at != groupOf.end() && at->second == writer->second;
            found += inGroup;
            fourthFound += inGroup && m == 3;
        }
    }
    printf("\n%d examinees, the cohort above with %zu of its honest examinees made rings of four (the fourth took "
           "the writer's rarest answers in three places of four)\n",
           size, 4 * cohort.ringsOfFour.size());
    printf("  %-34s %6s %6s %9s %7s %8s %8s   %s\n", "method", "AP", "P@k", "hits@k", "AP rare", "AP clear",
           "time", "false alarms in top k");
    printQualityRow("answer-audit similar, with rings", cohort, scores, similar.seconds, false);
    printf("  ring members in their writer's group: %zu of %zu (%.0f%%); fourth members: %zu of %zu\n", found, members,
           members > 0 ? 100.0 * static_cast<double>(found) / static_cast<double>(members) : 0.0, fourthFound,
           cohort.ringsOfFour.size());
    printf("  members of any group with no colluding partner in it (honest drawn in): %zu of %zu in %zu groups\n",
           drawnIn, grouped, groups.size());
}

// A past cohort: a cohort of twice the size, its second half last year's
// (--past), colluders and rings drawn over both halves, so that some of
// this year's copied last year's answers. AP of the current cohort alone;
// with last year's: over this year's pairs and those with last year (a
// pair of two of last year's is never scored), and over this year's
// pairs alone (what last year's submissions, counted for rarity and
// compared, take from them); and the copies of last year's found at the
// default cut.
void measurePast(int size, const std::string& tool, const std::string& work) {
    Cohort cohort = makeCohort(2 * size, 20261212u + static_cast<uint64_t>(size) + 104729u);
    const std::string folder = work + "/past-" + std::to_string(size);
    const size_t current = static_cast<size_t>(size);
    removeTree(folder);
    mkdir(folder.c_str(), 0755);
    writeCohort(cohort, folder + "/current", 0, current);
    writeCohort(cohort, folder + "/last", current);
    auto similar = [&](const std::vector<std::string>& past, const std::string& output) {
        return everyPairScored(tool, folder + "/current/template.c", folder + "/current/subs", output, past);
    };
    const PairScores alone = similar({}, folder + "/alone.json");
    const PairScores withPast = similar({"--past", folder + "/last/subs"}, folder + "/with-past.json");
    auto isCurrent = [&](int e) { return static_cast<size_t>(e) < current; };
    PairSet thisYear, withLastYear, excluded;
    for (const auto& pair : cohort.colluding) {
        if (cohort.noEvidence.count(pair)) excluded.insert(pair);
        else if (isCurrent(pair.first) && isCurrent(pair.second)) thisYear.insert(pair);
        else if (isCurrent(pair.first) || isCurrent(pair.second)) withLastYear.insert(pair);
    }
    PairSet both = thisYear;
    both.insert(withLastYear.begin(), withLastYear.end());
    // This year's pairs alone: those with last year's left out.
    PairScores currentOnly;
    for (const auto& entry : withPast)
        if (isCurrent(static_cast<int>(entry.first >> 32)) && isCurrent(static_cast<int>(entry.first & 0xffffffffu)))
            currentOnly.insert(entry);
    const Quality without = judge(cohort, alone, thisYear, excluded);
    const Quality all = judge(cohort, withPast, both, excluded);
    const Quality ours = judge(cohort, currentOnly, thisYear, excluded);
    int found = 0;
    for (const auto& pair : withLastYear) {
        auto at = withPast.find(pairKey(static_cast<size_t>(pair.first), static_cast<size_t>(pair.second)));
        found += at != withPast.end() && at->second >= 0.5;
    }
    printf("\n%d examinees with an earlier year's %d (--past): %zu colluding pairs with evidence this year, %zu with "
           "last year's\n",
           size, size, thisYear.size(), withLastYear.size());
    printf("  %-52s %6s %6s %9s\n", "answer-audit similar", "AP", "P@k", "hits@k");
    auto row = [](const char* name, const Quality& quality) {
        printf("  %-52s %6.3f %6.3f %4d/%-4d\n", name, quality.averagePrecision, quality.precisionAtK,
               static_cast<int>(std::lround(quality.precisionAtK * quality.k)), quality.k);
    };
    row("this year alone", without);
    row("with last year's: this year's pairs and with last year", all);
    row("with last year's: this year's pairs", ours);
    printf("  copies of last year's found at the default cut: %d of %zu\n", found, withLastYear.size());
}

void measurePastTime(int size, const std::string& tool, const std::string& work, const std::string& folder,
                     const Measure& alone) {
    std::vector<std::string> command = {tool, "similar", folder + "/template.c", folder + "/subs", "--json",
                                        folder + "/similar-past.json"};
    for (uint64_t year = 1; year <= 3; ++year) {
        const std::string past = work + "/timing-" + std::to_string(size) + "-past-" + std::to_string(year);
        writeCohort(makeCohort(size, 777u + year), past);
        command.push_back("--past");
        command.push_back(past + "/subs");
    }
    run(command, "/dev/null");  // warms the page cache
    std::vector<Measure> runs;
    for (int round = 0; round < 3; ++round) runs.push_back(run(command, "/dev/null"));
    std::sort(runs.begin(), runs.end(), [](const Measure& x, const Measure& y) { return x.seconds < y.seconds; });
    const Measure& withPast = runs[runs.size() / 2];
    if (withPast.status != 0 && withPast.status != 1)
        fail("answer-audit similar --past ended with status " + std::to_string(withPast.status));
    printf("  %-44s %8.3fs %7ld KB   (median of 3)\n", "answer-audit similar --json, 3 x --past", withPast.seconds,
           withPast.peakKilobytes);
    printf("  similar with 3 earlier cohorts / alone: %.2f in time, %.2f in peak memory\n",
           withPast.seconds / alone.seconds,
           static_cast<double>(withPast.peakKilobytes) / static_cast<double>(alone.peakKilobytes));
}

void measureTime(int size, const std::string& tool, const std::string& work) {
    Cohort cohort = makeCohort(size, 777u);
    std::string folder = work + "/timing-" + std::to_string(size);
    writeCohort(cohort, folder);
    std::vector<std::vector<std::string>> commands = {
        {tool, "submissions", folder + "/template.c", folder + "/subs", "--json", folder + "/audit.json"},
        {tool, "similar", folder + "/template.c", folder + "/subs", "--json", folder + "/similar.json"},
        // The HTML report in place of JSON Lines: a page per pair, per
        // group and per submission in a pair, each file read again.
        {tool, "similar", folder + "/template.c", folder + "/subs", "--html", folder + "/similar-html"},
    };
    std::vector<std::vector<Measure>> runs(commands.size());
    for (const auto& command : commands) run(command, "/dev/null");  // warms the page cache
    for (int round = 0; round < 5; ++round)
        for (size_t c = 0; c < commands.size(); ++c) runs[c].push_back(run(commands[c], "/dev/null"));
    auto median = [](std::vector<Measure> all) {
        std::sort(all.begin(), all.end(), [](const Measure& x, const Measure& y) { return x.seconds < y.seconds; });
        return all[all.size() / 2];
    };
    Measure audit = median(runs[0]), similar = median(runs[1]), html = median(runs[2]);
    printf("\n%d submissions, median of 5 runs taken in turns (default jobs: the cores)\n", size);
    printf("  %-44s %9s %10s\n", "command", "time", "peak RSS");
    printf("  %-44s %8.3fs %7ld KB\n", "answer-audit submissions --json", audit.seconds, audit.peakKilobytes);
    printf("  %-44s %8.3fs %7ld KB\n", "answer-audit similar --json", similar.seconds, similar.peakKilobytes);
    printf("  %-44s %8.3fs %7ld KB\n", "answer-audit similar --html", html.seconds, html.peakKilobytes);
    printf("  similar / submissions: %.2f (goal: at most 2)\n", similar.seconds / audit.seconds);
    measurePastTime(size, tool, work, folder, similar);
    printf("  similar --html / --json: %.2f (goal: at most 1.3)\n", html.seconds / similar.seconds);
}

}  // namespace

int main(int argc, char** argv) {
    std::string keep;
    std::vector<int> sizes = {300, 3000};
    int timing = 10000;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else if (argument == "--sizes" && i + 1 < argc) {
            sizes.clear();
            std::stringstream list(argv[++i]);
            for (std::string size; std::getline(list, size, ',');)
                if (!size.empty()) sizes.push_back(std::stoi(size));
        } else if (argument == "--timing" && i + 1 < argc) {
            timing = std::stoi(argv[++i]);
        } else {
            fail("usage: similar_bench [--keep DIR] [--sizes 300,3000] [--timing 10000]");
        }
    }
    std::string work = keep;
    if (work.empty()) {
        char pattern[] = "/tmp/similar_bench.XXXXXX";
        if (mkdtemp(pattern) == nullptr) fail("cannot make a work folder");
        work = pattern;
    } else {
        mkdir(work.c_str(), 0755);
    }
    const std::string tool = ANSWER_AUDIT_BUILT_TOOL;
    printf("answer-audit similar on generated cohorts (two tasks, 8 marked places each; see the source for the model)\n");
    printf("AP: average precision over all pairs, colluding pairs with evidence positive; P@k: precision in the\n"
           "top k, k the colluding pairs with evidence; AP rare: the same where only pairs sharing a rare copied\n"
           "answer are to be found (other colluders left out); AP clear: the same for the pairs whose shared\n"
           "answers are rarer than what any honest pair shares; false alarms in the top k: pairs that share a\n"
           "popular answer, style twins, others. The reference ranks by the generator's own knowledge of\n"
           "which content each examinee wrote.\n");
    for (size_t task = 0; task < std::size(kTasks); ++task)
        for (int size : sizes) measureQuality(size, task, tool, work);
    for (int size : sizes) measureRings(size, tool, work);
    for (int size : sizes) measurePast(size, tool, work);
    measurePrescribed(tool, work);
    if (timing > 0) measureTime(timing, tool, work);
    if (keep.empty()) removeTree(work);
    return 0;
}
