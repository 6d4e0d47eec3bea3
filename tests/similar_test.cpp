// answer-audit similar, its parts called directly: the tokenizer, the
// canonical statements, and the pairs a small cohort gives, disguise by
// disguise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "audit/similar/aligned_rows.h"
#include "audit/similar/similar_evidence.h"
#include "audit/similar/similar_index.h"
#include "audit/similar/similar_tokens.h"
#include "platform/large_blocks.h"
#include "model/longest_common_subsequence.h"

namespace {

// Code as lines numbered from first, split at newlines.
std::vector<NumberedLine> numbered(const std::string& code, int first = 1) {
    std::vector<NumberedLine> lines;
    size_t start = 0;
    while (start <= code.size()) {
        size_t end = code.find('\n', start);
        if (end == std::string::npos) end = code.size();
        lines.push_back({first++, std::string_view(code).substr(start, end - start)});
        start = end + 1;
    }
    return lines;
}

std::string joined(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& token : tokens) text += (text.empty() ? "" : " ") + std::string(token.text);
    return text;
}

// ---------------------------------------------------------------------------
// Tokens

TEST(SimilarTokens, SplitsCodeAsACompilerWould) {
    const struct {
        std::string code;
        std::string tokens;
    } cases[] = {
        {"a = b; // c d", "a = b ;"},
        {"x /* a\nb */ y", "x y"},
        {"a<<=b>>c->d::e", "a <<= b >> c -> d :: e"},
        {"i++ + ++j", "i ++ + ++ j"},
        {"x=1.5e-3f+0x1F", "x = 1.5e-3f + 0x1F"},
        {"c = '\\'';", "c = '\\'' ;"},
        {"s = \"a\\\"b\";", "s = \"a\\\"b\" ;"},
        // A GBK character whose second byte is a backslash does not escape the quote.
        {"s = \"\x81\\\"; t", "s = \"\x81\\\" ; t"},
        {"s = \"open\nnext;", "s = \"open next ;"},          // unterminated: ends with its line
        {"// a \\\nstill comment\nc", "c"},                  // a spliced line comment
        {"// note\rhidden = 42;", "hidden = 42 ;"},           // a lone CR ends a line comment
        {"a \\\n b", "a b"},                                 // a splice between tokens
        {"#include <stdio.h>", "# include < stdio . h >"},
        {"int 变量 = 1;", "int 变量 = 1 ;"},
        {"L\"wide\" u8\"x\"", "L\"wide\" u8\"x\""},
        {"/* never closed", ""},
        {"a @ b", "a @ b"},
    };
    for (const auto& c : cases) {
        std::vector<NumberedLine> lines = numbered(c.code);
        EXPECT_EQ(joined(tokenize(lines)), c.tokens) << c.code;
    }
}

TEST(SimilarTokens, KnowsKindsAndLines) {
    std::string code = "int n = 10;\n  while (n) s += \"x\";";
    std::vector<NumberedLine> lines = numbered(code, 7);
    std::vector<Token> tokens = tokenize(lines);
    ASSERT_EQ(tokens.size(), 13u);
    EXPECT_EQ(tokens[0].kind, TokenKind::kKeyword);
    EXPECT_EQ(tokens[1].kind, TokenKind::kIdentifier);
    EXPECT_EQ(tokens[3].kind, TokenKind::kNumber);
    EXPECT_EQ(tokens[11].kind, TokenKind::kString);
    EXPECT_EQ(tokens[0].line, 7);
    EXPECT_EQ(tokens[5].line, 8);
}

std::string canonical(const std::string& code, bool abstract = false) {
    std::vector<NumberedLine> lines = numbered(code);
    std::vector<Token> tokens = tokenize(lines);
    std::string text;
    for (const Statement& statement : canonicalStatements(tokens)) {
        if (!text.empty()) text += " | ";
        std::string words;
        for (std::string_view word : abstract ? statement.abstract : statement.concrete)
            words += (words.empty() ? "" : " ") + std::string(word);
        text += words;
    }
    return text;
}

TEST(SimilarTokens, BringsStatementsToOneForm) {
    const struct {
        std::string code;
        std::string statements;
    } cases[] = {
        {"for (i = 1; i <= n; i++) sum += i;", "i = 1 | loop i <= n | sum += i | i += 1"},
        // A for loop's step after its body, however the body ends.
        {"for (i = 0; i < n; i++) for (j = 0; j < i; j++) if (a) b; else c; d;",
         "i = 0 | loop i < n | j = 0 | loop j < i | if a | b | c | j += 1 | i += 1 | d"},
        {"for (i = 0; i < n; i++) { do { x--; } while (x); }",
         "i = 0 | loop i < n | x -= 1 | loop x | i += 1"},
        {"for (i = 0; i < n; i++)", "i = 0 | loop i < n | i += 1"},  // no body: the code ends
        // Declarations of several names, one each.
        {"int k, p = 0, *q, a[3];", "int k | int p = 0 | int * q | int a [ 3 ]"},
        {"unsigned long x = f(a, b), y;", "unsigned long x = f ( a , b ) | unsigned long y"},
        {"for (int i = 0, j = n; i < j; i++) ;", "int i = 0 | int j = n | loop i < j | i += 1"},
        {"i = 1;\nwhile (i <= n) {\n  sum += i;\n  ++i;\n}", "i = 1 | loop i <= n | sum += i | i += 1"},
        {"do { a(); } while (k);", "a ( ) | loop k"},
        {"if (a)\n{\n  b;\n}\nelse\n{\n  c;\n}", "if a | b | c"},
        {"if (a) { b; } else { c; }", "if a | b | c"},
        // Increments and compound assignments.
        {"x = x + 1;", "x += 1"},
        {"x--;", "x -= 1"},
        {"x = x + y * z;", "x += y * z"},
        {"a[i] = a[i] * 2;", "a [ i ] *= 2"},
        {"x = x * y % z;", "x = x * y % z"},  // (x * y) % z is not x *= y % z
        {"x = x - y + z;", "x = x - y + z"},
        {"x = x << 1 + 2;", "x <<= 1 + 2"},
        // Comparisons of single operands.
        {"if (2 > n) r = 1;", "if n < 2 | r = 1"},
        {"if (n < 2) r = 1;", "if n < 2 | r = 1"},
        {"while (n >= i && 0 == x) ;", "loop i <= n && x == 0"},
        // Comparisons of expressions: each side up to what binds less tightly.
        {"if (n + 1 > 2) ;", "if 2 < n + 1"},
        {"while (n - i - 1 > j && a[j] > a[j + 1]) ;", "loop j < n - i - 1 && a [ j + 1 ] < a [ j ]"},
        {"if (f(a > b, c) >= g[i]) ;", "if g [ i ] <= f ( b < a , c )"},
        {"r = x * 2 > y - 1 ? 1 : 0;", "r = y - 1 < x * 2 ? 1 : 0"},
        {"if (x & mask > 0) ;", "if x & 0 < mask"},  // & binds less tightly than >
        {"if (0 != a[i]) ;", "if a [ i ] != 0"},
        {"for (i = 0; n > i; i++) ;", "i = 0 | loop i < n | i += 1"},
        {"if (a > ) ;", "if a >"},  // a side missing: left as it is
        {"for (;;) break;", "loop | break"},
    };
    for (const auto& c : cases) EXPECT_EQ(canonical(c.code), c.statements) << c.code;
    EXPECT_EQ(canonical("total = total + k * 3;", true), "I += I * N");
}

// ---------------------------------------------------------------------------
// Pairs in a cohort

struct Answer {
    std::string name;
    std::string region;  ///< place 0
    std::string slot;    ///< place 1
    std::vector<std::string> changed;  ///< lines added to the fixed text
};

SubmissionEvidence evidence(const Answer& answer) {
    std::vector<CodeLine> code;
    int line = 10;
    for (const NumberedLine& text : numbered(answer.region, line))
        code.push_back({0, kRegionCode, text.line, text.line, std::string(text.text)});
    code.push_back({1, kLineSlotCode, 40, 40, answer.slot});
    std::vector<ChangedLine> changed;
    for (size_t i = 0; i < answer.changed.size(); ++i)
        changed.push_back({50 + static_cast<int>(i), answer.changed[i]});
    return evidenceOf(answer.name, std::move(code), std::move(changed));
}

// An honest cohort: the textbook answer and a few popular variants, each
// written by several examinees in their own names and spacing; and a few
// who wrote an answer of their own.
std::vector<Answer> honestCohort() {
    const char* names[] = {"i", "j", "k", "t", "m", "idx", "c", "p"};
    std::vector<Answer> cohort;
    int n = 0;
    for (const char* v : names) {
        std::string i = v;
        cohort.push_back({"textbook-" + std::to_string(++n),
                          "for (" + i + " = 1; " + i + " <= n; " + i + "++)\n    sum += " + i + ";",
                          "sum = sum * 2;", {}});
        cohort.push_back({"while-" + std::to_string(n),
                          i + " = 1;\nwhile (" + i + " <= n) {\n sum = sum + " + i + ";\n " + i + "++;\n}",
                          "sum *= 2;", {}});
        cohort.push_back({"formula-" + std::to_string(n), "sum = n * (n + 1) / 2;",
                          "sum = sum * 2;", {}});
        cohort.push_back({"down-" + std::to_string(n),
                          "for (" + i + " = n; " + i + " > 0; --" + i + ") sum += " + i + ";",
                          "sum = 2 * sum;", {}});
    }
    cohort.push_back({"own-1", "int q = n;\nwhile (q) { sum += q; q--; }\nsum = sum;", "sum <<= 1;", {}});
    cohort.push_back({"own-2", "int a[100];\nfor (i = 0; i < n; i++) a[i] = i + 1;\nfor (i = 0; i < n; i++) sum += a[i];",
                      "sum = sum + sum;", {}});
    cohort.push_back({"own-3", "if (n > 0) sum = n + (n * n - n) / 2;", "sum = sum * 2;", {}});
    return cohort;
}

// The answer that is copied: an approach of its own, in two places.
const Answer kOriginal = {
    "original",
    "int k = 7;\nint acc = 3;\nwhile (k < n * 3) {\n    acc = acc * k % 1009;\n    k = k + 2;\n}\n"
    "if (acc > 500) acc -= n;\nsum = acc - k;",
    "sum = sum * 2 + n % 7;",
    {}};

struct Scored {
    double score = -1;  ///< -1: not reported
    size_t rank = 0;
};

Scored scoreOf(const Similarity& similarity, const std::vector<SubmissionEvidence>& cohort,
               const std::string& a, const std::string& b) {
    for (size_t r = 0; r < similarity.pairs.size(); ++r) {
        const PairMatch& pair = similarity.pairs[r];
        const std::string& x = cohort[pair.a].path;
        const std::string& y = cohort[pair.b].path;
        if ((x == a && y == b) || (x == b && y == a)) return {pair.score, r + 1};
    }
    return {};
}

Similarity similar(std::vector<SubmissionEvidence>* cohort, double minScore = 0.5) {
    SimilarOptions options;
    options.minScore = minScore;
    return findSimilar(cohort, options);
}

TEST(SimilarPairs, EachDisguiseStillPairsAndNothingHonestDoes) {
    const struct {
        const char* disguise;
        Answer copy;
    } cases[] = {
        {"word for word", {"copy", kOriginal.region, kOriginal.slot, {}}},
        {"renamed",
         {"copy",
          "int p = 7;\nint total = 3;\nwhile (p < n * 3) {\n    total = total * p % 1009;\n    p = p + 2;\n}\n"
          "if (total > 500) total -= n;\nsum = total - p;",
          "sum = sum * 2 + n % 7;", {}}},
        {"spacing, braces and comments",
         {"copy",
          "int k=7; /* start */\nint acc=3;\nwhile(k<n*3)\n{\n  acc=acc*k%1009; // step\n  k=k+2;\n}\n"
          "if(acc>500)\n{\n  acc-=n;\n}\nsum=acc-k;",
          "sum=sum*2+n%7;  // done", {}}},
        {"increments and reversed comparisons",
         {"copy",
          "int k = 7;\nint acc = 3;\nwhile (n * 3 > k) {\n    acc = acc * k % 1009;\n    k += 2;\n}\n"
          "if (500 < acc) acc = acc - n;\nsum = acc - k;",
          "sum = sum * 2 + n % 7;", {}}},
        {"for instead of while",
         {"copy",
          "int acc = 3;\nint k;\nfor (k = 7; k < n * 3; k += 2)\n    acc = acc * k % 1009;\n"
          "if (acc > 500) acc -= n;\nsum = acc - k;",
          "sum = sum * 2 + n % 7;", {}}},
        {"independent statements reordered",
         {"copy",
          "int acc = 3;\nint k = 7;\nwhile (k < n * 3) {\n    acc = acc * k % 1009;\n    k = k + 2;\n}\n"
          "if (acc > 500) acc -= n;\nsum = acc - k;",
          "sum = sum * 2 + n % 7;", {}}},
        {"a harmless line inserted",
         {"copy",
          "int k = 7;\nint acc = 3;\nint unused = 0;\nwhile (k < n * 3) {\n    acc = acc * k % 1009;\n    k = k + 2;\n}\n"
          "if (acc > 500) acc -= n;\nsum = acc - k;",
          "sum = sum * 2 + n % 7;", {}}},
        {"everything at once",
         {"copy",
          "int total=3;\nint p;\nint dummy=1;\nfor(p=7;n*3>p;p+=2)\n{ total=total*p%1009; }\n"
          "if (500<total)\n{ total=total-n; }\nsum=total-p;",
          "sum=sum*2+n%7;", {}}},
    };
    for (const auto& c : cases) {
        std::vector<SubmissionEvidence> cohort;
        for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
        cohort.push_back(evidence(kOriginal));
        cohort.push_back(evidence(c.copy));
        Similarity similarity = similar(&cohort);
        Scored pair = scoreOf(similarity, cohort, "original", "copy");
        EXPECT_GE(pair.score, 0.5) << c.disguise;
        EXPECT_EQ(pair.rank, 1u) << c.disguise;
        // The textbook answers, however many share them, make no pair.
        EXPECT_EQ(similarity.pairs.size(), 1u) << c.disguise;
        // Only the same code is a crowd, a group of its own; a disguise is not.
        const bool same = std::string(c.disguise) == "word for word";
        EXPECT_EQ(similarity.groups.size(), same ? 1u : 0u) << c.disguise;
        EXPECT_EQ(similarity.pairs[0].identical, same) << c.disguise;
    }
}

// A bubble sort, and a copy of it renamed: the copy's score against the
// original in the honest cohort.
const Answer kSort = {"original",
                      "int i;\nint j;\nint temp;\nfor (i = 0; i < n - 1; i++)\n"
                      "    for (j = 0; j < n - 1 - i; j++)\n"
                      "        if (a[j] > a[j + 1]) {\n"
                      "            temp = a[j];\n            a[j] = a[j + 1];\n            a[j + 1] = temp;\n        }\n"
                      "sum = a[0] + a[n - 1];",
                      "sum = sum * 2 + n % 7;",
                      {}};

double sortCopyScore(const std::string& region) {
    std::vector<SubmissionEvidence> cohort;
    for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
    cohort.push_back(evidence(kSort));
    cohort.push_back(evidence({"copy", region, kSort.slot, {}}));
    return scoreOf(similar(&cohort, 0.0), cohort, "original", "copy").score;
}

// Forms that read alike make a copy in them score as the plain copy does,
// exactly: the same evidence, whichever form each wrote.
TEST(SimilarPairs, EquivalentFormsScoreAsThePlainCopy) {
    const std::string plain =
        "int k;\nint p;\nint t;\nfor (k = 0; k < n - 1; k++)\n"
        "    for (p = 0; p < n - 1 - k; p++)\n"
        "        if (a[p] > a[p + 1]) {\n"
        "            t = a[p];\n            a[p] = a[p + 1];\n            a[p + 1] = t;\n        }\n"
        "sum = a[0] + a[n - 1];";
    const std::string initialised =
        "int k = 0;\nint p = 0;\nint t;\nfor (k = 0; k < n - 1; k++)\n"
        "    for (p = 0; p < n - 1 - k; p++)\n"
        "        if (a[p] > a[p + 1]) {\n"
        "            t = a[p];\n            a[p] = a[p + 1];\n            a[p + 1] = t;\n        }\n"
        "sum = a[0] + a[n - 1];";
    const struct {
        const char* form;
        const std::string& same;  ///< the copy it must score as
        std::string copy;
    } cases[] = {
        {"comparisons between expressions reversed", plain,
         "int k;\nint p;\nint t;\nfor (k = 0; n - 1 > k; k++)\n"
         "    for (p = 0; n - 1 - k > p; p++)\n"
         "        if (a[p + 1] < a[p]) {\n"
         "            t = a[p];\n            a[p] = a[p + 1];\n            a[p + 1] = t;\n        }\n"
         "sum = a[0] + a[n - 1];"},
        {"declarations merged", plain,
         "int k, p, t;\nfor (k = 0; k < n - 1; k++)\n"
         "    for (p = 0; p < n - 1 - k; p++)\n"
         "        if (a[p] > a[p + 1]) {\n"
         "            t = a[p];\n            a[p] = a[p + 1];\n            a[p + 1] = t;\n        }\n"
         "sum = a[0] + a[n - 1];"},
        {"declarations merged, with values", initialised,
         "int k = 0, p = 0;\nint t;\nfor (k = 0; k < n - 1; k++)\n"
         "    for (p = 0; p < n - 1 - k; p++)\n"
         "        if (a[p] > a[p + 1]) {\n"
         "            t = a[p];\n            a[p] = a[p + 1];\n            a[p + 1] = t;\n        }\n"
         "sum = a[0] + a[n - 1];"},
        {"while for for", plain,
         "int k;\nint p;\nint t;\nk = 0;\nwhile (k < n - 1) {\n"
         "    p = 0;\n    while (p < n - 1 - k) {\n"
         "        if (a[p] > a[p + 1]) {\n"
         "            t = a[p];\n            a[p] = a[p + 1];\n            a[p + 1] = t;\n        }\n"
         "        p++;\n    }\n    k++;\n}\n"
         "sum = a[0] + a[n - 1];"},
        {"all at once", plain,
         "int t, k, p;\nk = 0;\nwhile (n - 1 > k) {\n"
         "    p = 0;\n    while (n - 1 - k > p) {\n"
         "        if (a[p + 1] < a[p]) { t = a[p]; a[p] = a[p + 1]; a[p + 1] = t; }\n"
         "        p = p + 1;\n    }\n    ++k;\n}\n"
         "sum = a[0] + a[n - 1];"},
    };
    EXPECT_GE(sortCopyScore(plain), 0.9);
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(sortCopyScore(c.copy), sortCopyScore(c.same)) << c.form;
}

TEST(SimilarPairs, ATextbookPairIsNotReportedEvenAlone) {
    // Two who wrote the textbook answer the same way, among many who wrote it.
    std::vector<SubmissionEvidence> cohort;
    for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
    cohort.push_back(evidence({"a", "for (i = 1; i <= n; i++)\n    sum += i;", "sum = sum * 2;", {}}));
    cohort.push_back(evidence({"b", "for (i = 1; i <= n; i++)\n    sum += i;", "sum = sum * 2;", {}}));
    Similarity similarity = similar(&cohort, 0.0);
    Scored pair = scoreOf(similarity, cohort, "a", "b");
    EXPECT_LT(pair.score, 0.2);
    EXPECT_EQ(similar(&cohort).pairs.size(), 0u);
}

TEST(SimilarPairs, SharedStyleWithoutSharedContentIsNotEnough) {
    // Two examinees who both reverse comparisons, write x = x + 1 and put
    // braces on lines of their own, in answers that differ.
    std::vector<SubmissionEvidence> cohort;
    for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
    cohort.push_back(evidence({"style-a",
                               "int r = 0;\nwhile (n > r)\n{\n    r = r + 1;\n    if (0 == r % 3)\n    {\n        sum = sum + r;\n    }\n}",
                               "sum = sum * 3;", {}}));
    cohort.push_back(evidence({"style-b",
                               "int w = n;\nwhile (1 < w)\n{\n    sum = sum + w * w;\n    w = w - 2;\n}",
                               "sum = sum - 1;", {}}));
    Similarity similarity = similar(&cohort, 0.0);
    EXPECT_LT(scoreOf(similarity, cohort, "style-a", "style-b").score, 0.2);
}

// A submission of several places, each a region of its own.
SubmissionEvidence inPlaces(const std::string& path, const std::vector<std::string>& answers) {
    std::vector<CodeLine> code;
    int line = 10;
    for (size_t p = 0; p < answers.size(); ++p) {
        for (const NumberedLine& text : numbered(answers[p], line))
            code.push_back({static_cast<int32_t>(p), kRegionCode, text.line, text.line, std::string(text.text)});
        line += 20;
    }
    return evidenceOf(path, std::move(code), {});
}

// Six places of textbook answers in the loop variable v, the totals named
// after w; a place's second approach where second has its bit set.
std::vector<std::string> textbookAnswers(const std::string& v, const std::string& w, unsigned second) {
    const std::string loop = "for (" + v + " = 0; " + v + " < n; " + v + "++)";
    const std::string s = w + "s", f = w + "f", m = w + "m", c = w + "c", p = w + "p";
    const std::vector<std::string> first = {
        loop + "\n    " + s + " += a[" + v + "];",
        "for (" + v + " = 1; " + v + " <= n; " + v + "++)\n    " + f + " *= " + v + ";",
        loop + "\n    if (a[" + v + "] > " + m + ") " + m + " = a[" + v + "];",
        "for (" + v + " = n - 1; " + v + " >= 0; " + v + "--)\n    printf(\"%d \", a[" + v + "]);",
        loop + "\n    if (a[" + v + "] % 2 == 0) " + c + "++;",
        "for (" + v + " = 2; " + v + " * " + v + " <= n; " + v + "++)\n    if (n % " + v + " == 0) " + p + " = 0;"};
    const std::vector<std::string> other = {
        s + " = 0;\n" + loop + " " + s + " = " + s + " + a[" + v + "];",
        f + " = 1;\nfor (" + v + " = 2; " + v + " <= n; " + v + "++) " + f + " = " + f + " * " + v + ";",
        m + " = a[0];\n" + loop + " " + m + " = a[" + v + "] > " + m + " ? a[" + v + "] : " + m + ";",
        "for (" + v + " = n; " + v + " > 0; " + v + "--) printf(\"%d \", a[" + v + " - 1]);",
        loop + " " + c + " += a[" + v + "] % 2 == 0;",
        "for (" + v + " = 2; " + v + " < n; " + v + "++) if (n % " + v + " == 0) " + p + " = 0;"};
    std::vector<std::string> answers;
    for (size_t place = 0; place < first.size(); ++place)
        answers.push_back((second >> place) & 1 ? other[place] : first[place]);
    return answers;
}

// What a person does everywhere is one piece of evidence at most: two
// honest examinees who both chose a name few use for every loop, in
// textbook answers, are no pair; a copy of a rare answer still is.
TEST(SimilarPairs, ANameUsedEverywhereCountsOncePerPerson) {
    std::vector<SubmissionEvidence> cohort;
    const char* names[] = {"i", "j", "k", "t", "idx", "x", "y", "r", "u", "v", "h", "g"};
    const char* totals[] = {"", "my", "t_", "res"};
    std::mt19937 random(30);
    for (int s = 0; s < 120; ++s)
        cohort.push_back(inPlaces("honest-" + std::to_string(s),
                                  textbookAnswers(names[random() % 12], totals[random() % 4],
                                                  random() % 64 & random() % 64)));
    // Both wrote the most popular answer in every place, in a name of their own.
    cohort.push_back(inPlaces("jishu-a", textbookAnswers("jishu", "", 0)));
    cohort.push_back(inPlaces("jishu-b", textbookAnswers("jishu", "", 0)));
    // One wrote an answer of their own in one place, another copied it all, renamed.
    std::vector<std::string> writer = textbookAnswers("i", "", 5), copier = textbookAnswers("w", "", 5);
    writer[3] = "int z = n;\nwhile (z) {\n    printf(\"%d \", a[z - 1] * 3 % 11);\n    z -= 2;\n}";
    copier[3] = "int q = n;\nwhile (q) {\n    printf(\"%d \", a[q - 1] * 3 % 11);\n    q -= 2;\n}";
    cohort.push_back(inPlaces("writer", writer));
    cohort.push_back(inPlaces("copier", copier));
    const Similarity similarity = similar(&cohort, 0.0);
    EXPECT_LT(scoreOf(similarity, cohort, "jishu-a", "jishu-b").score, 0.3);
    EXPECT_GE(scoreOf(similarity, cohort, "writer", "copier").score, 0.5);
    EXPECT_EQ(similar(&cohort).pairs.size(), 1u);
}

// An honest examinee's answer to place p: one of four approaches (the
// first most popular) with a constant of three, in the loop variable v.
std::string honestAnswer(int p, const std::string& v, std::mt19937& random) {
    const auto draw = random() % 20;
    const std::string k = std::to_string(p + 1 + static_cast<int>(random() % 3));
    if (draw < 10) return "for (" + v + " = 0; " + v + " < n; " + v + "++) r += a[" + v + "] * " + k + ";";
    if (draw < 15)
        return "r = 0;\nfor (" + v + " = n - 1; " + v + " >= 0; " + v + "--) r = r + a[" + v + "] * " + k + ";";
    if (draw < 18)
        return v + " = 0;\nwhile (" + v + " < n) {\n    r += " + k + " * a[" + v + "];\n    " + v + "++;\n}";
    return "for (" + v + " = 0; " + v + " < n; " + v + " += 2) r += a[" + v + "] * " + k + " + a[" + v + " + 1];";
}

// A student who copies the three answers they could not write and writes
// the rest is found: the places where the pair shares nothing are the
// copier's own work, and hide nothing of what they share.
TEST(SimilarPairs, APartialCopyOfThreeAnswersAmongTenPlacesPairs) {
    const char* names[] = {"i", "j", "k", "t", "idx", "x"};
    std::mt19937 random(5);
    std::vector<SubmissionEvidence> cohort;
    auto honest = [&]() {
        std::vector<std::string> answers;
        const std::string v = names[random() % 6];
        for (int p = 0; p < 10; ++p) answers.push_back(honestAnswer(p, v, random));
        return answers;
    };
    for (int s = 0; s < 300; ++s) cohort.push_back(inPlaces("honest-" + std::to_string(s), honest()));
    std::vector<std::string> writer = honest(), copier = honest();
    writer[2] = "int z = n;\nwhile (z > 1) {\n    r ^= a[z - 1] << 3;\n    z /= 2;\n}";
    writer[7] = "for (i = 1; i < n; i++)\n    if (a[i] % 5 == a[i - 1] % 5) r = r * 3 + i;";
    copier[2] = "int y = n;\nwhile (1 < y) {\n    r ^= a[y - 1] << 3;\n    y = y / 2;\n}";
    copier[7] = "for (k = 1; k < n; ++k) if (a[k] % 5 == a[k - 1] % 5) r = r * 3 + k;";
    writer[4] = "r = a[0];\nfor (i = 1; i < n; i++) r = (r * 7 + a[i]) % 1000;";
    copier[4] = "r = a[0];\nfor (k = 1; k < n; k++) r = (r * 7 + a[k]) % 1000;";
    cohort.push_back(inPlaces("writer", writer));
    cohort.push_back(inPlaces("copier", copier));
    const Similarity similarity = similar(&cohort);
    const Scored copy = scoreOf(similarity, cohort, "writer", "copier");
    EXPECT_GE(copy.score, 0.5);
    EXPECT_EQ(copy.rank, 1u);  // above every honest pair
}

// An exercise set that prescribes how each answer reads its input and
// hands over its result: every examinee's answer to place p reads n
// numbers with the same loop and calls the prescribed functions, in their
// own names and spacing, and computes the result in code of their own
// (honestAnswer). Habits of a person's, in every place: a quarter read
// with a + v for &a[v], a fifth flush the output after each answer.
struct PrescribedStyle {
    std::string v;       ///< the loop variable
    bool pointer;        ///< scanf("%d", a + v)
    bool flush;          ///< fflush(stdout); after the answer
    bool spaced;         ///< spaces around operators
};

PrescribedStyle prescribedStyle(std::mt19937& random) {
    const char* names[] = {"i", "j", "k", "t", "idx", "x"};
    return {names[random() % 6], random() % 4 == 0, random() % 5 == 0, random() % 2 == 0};
}

std::string prescribedAnswer(const std::string& own, const PrescribedStyle& style) {
    const std::string& v = style.v;
    const std::string at = style.pointer ? "a + " + v : "&a[" + v + "]";
    std::string answer = style.spaced ? "n = read_count();\nfor (" + v + " = 0; " + v + " < n; " + v +
                                            "++)\n    scanf(\"%d\", " + at + ");\n"
                                      : "n=read_count();\nfor(" + v + "=0;" + v + "<n;" + v + "++) scanf(\"%d\"," +
                                            at + ");\n";
    answer += own + "\nput_answer(r);";
    if (style.flush) answer += "\nfflush(stdout);";
    return answer;
}

// Ten places of such answers, each computed in code of the examinee's own.
std::vector<std::string> prescribedAnswers(const PrescribedStyle& style, std::mt19937& random) {
    std::vector<std::string> answers;
    for (int p = 0; p < 10; ++p) answers.push_back(prescribedAnswer(honestAnswer(p, style.v, random), style));
    return answers;
}

// Reported pairs of a cohort whose paths begin with "honest".
size_t honestPairs(const Similarity& similarity, const std::vector<SubmissionEvidence>& cohort) {
    size_t honest = 0;
    for (const PairMatch& pair : similarity.pairs)
        honest += cohort[pair.a].path.rfind("honest", 0) == 0 && cohort[pair.b].path.rfind("honest", 0) == 0;
    return honest;
}

// A cohort whose every answer holds the code the exercise prescribes
// reports what its pairs share beyond that code, or nothing: the
// prescribed code and a habit repeated in every place are no flood of
// pairs; a copy of the examinee's own code among them is still found.
TEST(SimilarPairs, PrescribedCodeInEveryAnswerIsNoFlood) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        std::vector<SubmissionEvidence> cohort;
        for (int s = 0; s < 58; ++s) {
            const PrescribedStyle style = prescribedStyle(random);
            cohort.push_back(inPlaces("honest-" + std::to_string(s), prescribedAnswers(style, random)));
        }
        // The copier took the writer's own code in every place, renamed.
        const PrescribedStyle writerStyle = prescribedStyle(random);
        PrescribedStyle copierStyle = prescribedStyle(random);
        std::vector<std::string> writer, copier;
        for (int p = 0; p < 10; ++p) {
            std::mt19937 same(seed * 100 + static_cast<unsigned>(p));
            std::mt19937 again(seed * 100 + static_cast<unsigned>(p));
            writer.push_back(prescribedAnswer(honestAnswer(p, writerStyle.v, same), writerStyle));
            copier.push_back(prescribedAnswer(honestAnswer(p, copierStyle.v, again), copierStyle));
        }
        // Two of the writer's answers are of their own: few write them.
        writer[2] = prescribedAnswer("int z = n;\nwhile (z > 1) {\n    r ^= a[z - 1] << 3;\n    z /= 2;\n}", writerStyle);
        copier[2] = prescribedAnswer("int y = n;\nwhile (1 < y) {\n    r ^= a[y - 1] << 3;\n    y = y / 2;\n}", copierStyle);
        writer[7] = prescribedAnswer("for (i = 1; i < n; i++)\n    if (a[i] % 5 == a[i - 1] % 5) r = r * 3 + i;", writerStyle);
        copier[7] = prescribedAnswer("for (k = 1; k < n; ++k) if (a[k] % 5 == a[k - 1] % 5) r = r * 3 + k;", copierStyle);
        cohort.push_back(inPlaces("writer", writer));
        cohort.push_back(inPlaces("copier", copier));
        const Similarity similarity = similar(&cohort);
        EXPECT_LE(honestPairs(similarity, cohort), 2u) << "seed " << seed;
        EXPECT_GE(scoreOf(similarity, cohort, "writer", "copier").score, 0.5) << "seed " << seed;
    }
}

// Short answers to ten small exercises, each a declaration, a reading, a
// line of computing and a line of printing, in habits of the examinee's
// own repeated in every place: which names are declared, the format they
// read with, how they print. A habit few share, in every place, is one
// choice of one person: two honest examinees who share it are no pair.
std::vector<std::string> shortAnswers(std::mt19937& random) {
    const char* declarations[] = {"int a, b, c;", "int a,b,c;", "int a, b;\nint c;", "long a, b, c;",
                                  "int x, y, z;"};
    const char* reads[] = {"scanf(\"%d %d %d\", &a, &b, &c);", "scanf(\"%d%d%d\",&a,&b,&c);",
                           "scanf(\"%d\", &a);\nscanf(\"%d\", &b);\nscanf(\"%d\", &c);",
                           "scanf(\"%d,%d,%d\", &a, &b, &c);"};
    const char* prints[] = {"printf(\"%d\\n\", r);", "printf(\"%d\", r);", "printf(\"r=%d\\n\", r);"};
    const char* computed[10][3] = {
        {"r = a + b + c;", "r = a + (b + c);", "r = c + b + a;"},
        {"r = a > b ? a : b;\nif (c > r) r = c;", "r = a;\nif (b > r) r = b;\nif (c > r) r = c;",
         "r = max(max(a, b), c);"},
        {"r = (a + b + c) / 3;", "r = a / 3 + b / 3 + c / 3;", "r = (a + b + c) / 3.0;"},
        {"r = a * b * c;", "r = a * (b * c);", "r = c * b * a;"},
        {"r = b * b - 4 * a * c;", "r = b * b - 4 * (a * c);", "r = b * b - a * c * 4;"},
        {"r = a % b + c;", "r = c + a % b;", "r = (a % b) + c;"},
        {"r = a * 60 * 60 + b * 60 + c;", "r = (a * 60 + b) * 60 + c;", "r = a * 3600 + b * 60 + c;"},
        {"r = (a + b > c) && (a + c > b) && (b + c > a);", "r = a + b > c && a + c > b && b + c > a;",
         "if (a + b > c && a + c > b && b + c > a) r = 1;\nelse r = 0;"},
        {"r = a < b ? a : b;\nif (c < r) r = c;", "r = a;\nif (b < r) r = b;\nif (c < r) r = c;",
         "r = min(min(a, b), c);"},
        {"r = (a - b) * c;", "r = a * c - b * c;", "r = c * (a - b);"},
    };
    const auto declaration = random() % 16, read = random() % 20, print = random() % 3;
    const char* declared = declarations[declaration < 9 ? 0 : declaration < 13 ? 1 : declaration < 14 ? 2 : declaration < 15 ? 3 : 4];
    const char* reading = reads[read < 14 ? 0 : read < 15 ? 1 : read < 18 ? 2 : 3];
    std::vector<std::string> answers;
    for (int p = 0; p < 10; ++p) {
        const auto draw = random() % 10;
        answers.push_back(std::string(declared) + "\nint r;\n" + reading + "\n" + computed[p][draw < 6 ? 0 : draw < 9 ? 1 : 2] +
                          "\n" + prints[print]);
    }
    return answers;
}

TEST(SimilarPairs, AShortAnswersHabitSharedByFewIsNoPair) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        std::vector<SubmissionEvidence> cohort;
        for (int s = 0; s < 124; ++s) cohort.push_back(inPlaces("honest-" + std::to_string(s), shortAnswers(random)));
        // Two who both declare long and read with "%d%d%d" (few do either),
        // and compute each answer the most popular way.
        for (const char* path : {"honest-habit-a", "honest-habit-b"}) {
            std::vector<std::string> answers;
            for (std::string answer : shortAnswers(random)) {
                const std::string computed = answer.substr(answer.find("\nr") + 1);
                answers.push_back("long a, b, c;\nint r;\nscanf(\"%d%d%d\",&a,&b,&c);\n" + computed);
            }
            cohort.push_back(inPlaces(path, answers));
        }
        const Similarity similarity = similar(&cohort, 0.0);
        EXPECT_LT(scoreOf(similarity, cohort, "honest-habit-a", "honest-habit-b").score, 0.5) << "seed " << seed;
        EXPECT_LE(honestPairs(similar(&cohort), cohort), 2u) << "seed " << seed;
    }
}

TEST(SimilarPairs, ASharedChangeToTheFixedTextPairs) {
    std::vector<SubmissionEvidence> cohort;
    for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
    // Both wrote the textbook answer, and both changed the fixed text alike.
    const std::vector<std::string> change = {"    if (n > 1000) { printf(\"%d\\n\", 500500); return 0; }",
                                             "    n = n % 4096;"};
    cohort.push_back(evidence({"a", "for (i = 1; i <= n; i++)\n    sum += i;", "sum = sum * 2;", change}));
    cohort.push_back(evidence({"b", "for (j = 1; j <= n; j++) sum += j;", "sum *= 2;", change}));
    // Another made a change of their own.
    cohort.push_back(evidence({"c", "for (i = 1; i <= n; i++)\n    sum += i;", "sum = sum * 2;",
                               {"    n = n % 100;"}}));
    Similarity similarity = similar(&cohort);
    ASSERT_EQ(similarity.pairs.size(), 1u);
    EXPECT_GE(scoreOf(similarity, cohort, "a", "b").score, 0.5);
    const PlaceMatch& strongest = similarity.pairs[0].places.front();
    EXPECT_EQ(strongest.place, kFixedTextPlace);
    ASSERT_FALSE(strongest.prints.empty());
    EXPECT_EQ(strongest.prints.front().aFirst, 50);
    EXPECT_EQ(strongest.prints.front().sharedBy, 2u);
}

TEST(SimilarPairs, AnAnswerSharedByThreeIsAGroup) {
    std::vector<SubmissionEvidence> cohort;
    for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
    cohort.push_back(evidence(kOriginal));
    Answer second = kOriginal, third = kOriginal;
    second.name = "second";
    third.name = "third";
    third.slot = "sum = sum*2 + n%7;";
    cohort.push_back(evidence(second));
    cohort.push_back(evidence(third));
    Similarity similarity = similar(&cohort);
    EXPECT_EQ(similarity.pairs.size(), 3u);
    ASSERT_EQ(similarity.groups.size(), 1u);
    std::vector<std::string> members;
    for (uint32_t member : similarity.groups[0].members) members.push_back(cohort[member].path);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::string>{"original", "second", "third"}));
    EXPECT_GE(similarity.groups[0].lowest, 0.5);
}

// Many write an answer of one shape, each with a constant of their own;
// two share the constant as well, one in other names and spacing. The
// answer with its constant is what the two share and nobody else: it makes
// them a pair, and the shape alone pairs nobody.
TEST(SimilarPairs, WhatSetsAnAnswerApartFromOthersOfItsShapeMakesAPair) {
    const struct {
        const char* where;
        std::string (*shape)(const std::string& name, int constant);
        const char* writer;
        const char* copier;
    } cases[] = {
        {"a constant in a statement",
         [](const std::string& i, int constant) {
             return "for (" + i + " = 0; " + i + " < n; " + i + "++)\n    sum += " + i + " * " +
                    std::to_string(constant) + ";";
         },
         "for (i = 0; i < n; i++)\n    sum += i * 97;", "for (k = 0; k < n; ++k) sum += k * 97;"},
        // Only the simplest declarations are set aside as harmless.
        {"a constant in a declaration that computes",
         [](const std::string& m, int constant) {
             return "int " + m + " = n * 3 + " + std::to_string(constant) + ";\nwhile (" + m + " > 0) {\n    sum += " +
                    m + " % 10;\n    " + m + " /= 10;\n}";
         },
         "int m = n * 3 + 97;\nwhile (m > 0) {\n    sum += m % 10;\n    m /= 10;\n}",
         "int q=n*3+97;\nwhile (0<q)\n{\n  sum+=q%10;\n  q=q/10;\n}"},
    };
    for (const auto& c : cases) {
        std::vector<SubmissionEvidence> cohort;
        for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
        const char* names[] = {"i", "j", "k", "t"};
        int n = 0;
        for (int constant : {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41}) {
            cohort.push_back(evidence({"shape-" + std::to_string(++n), c.shape(names[n % 4], constant),
                                       "sum = sum * 2 + " + std::to_string(n) + ";", {}}));
        }
        cohort.push_back(evidence({"writer", c.writer, "sum = sum * 2 + 99;", {}}));
        cohort.push_back(evidence({"copier", c.copier, "sum = sum * 2 + 99;", {}}));
        Similarity similarity = similar(&cohort, 0.01);
        Scored copy = scoreOf(similarity, cohort, "writer", "copier");
        EXPECT_GE(copy.score, 0.5) << c.where;
        EXPECT_EQ(copy.rank, 1u) << c.where;
        for (const PairMatch& pair : similarity.pairs) {
            const std::string& a = cohort[pair.a].path;
            const std::string& b = cohort[pair.b].path;
            if (a.rfind("shape-", 0) == 0 || b.rfind("shape-", 0) == 0) {
                EXPECT_LT(pair.score, 0.5) << c.where << ": " << a << " " << b;
            }
        }
    }
}

// A submission of eight places, one statement each, in a name of its own,
// with the constant of place p being constants[p].
SubmissionEvidence eightPlaces(const std::string& path, const std::string& name, const std::vector<int>& constants) {
    std::vector<CodeLine> code;
    for (int p = 0; p < 8; ++p)
        code.push_back({p, kRegionCode, 10 + p, 10 + p,
                        name + " = " + name + " * " + std::to_string(p + 2) + " + " + std::to_string(constants[p]) +
                            ";"});
    return evidenceOf(path, std::move(code), {});
}

// However many copied one whole submission, they are found: a ring larger
// than the index takes for any one answer still meets by all answers
// together, where that alone is rare enough to report. Answers that every
// other examinee wrote too, in one name of the ring's, share nothing but
// that name: a choice each made once, as honest examinees who chose the
// same name do, and no pair.
TEST(SimilarPairs, ARingOfManyCopiesOfOneSubmissionIsAGroup) {
    for (bool popular : {false, true})
        for (int copies : {3, 17, 40}) {
            std::vector<SubmissionEvidence> cohort;
            for (int s = 0; s < 300; ++s) {
                std::vector<int> constants;
                for (int p = 0; p < 8; ++p) constants.push_back(popular ? 7 : 1000 + s * 8 + p);
                cohort.push_back(eightPlaces("honest-" + std::to_string(s), "v" + std::to_string(s), constants));
            }
            for (int c = 0; c < copies; ++c)
                cohort.push_back(eightPlaces("ring-" + std::to_string(c), "total", {7, 7, 7, 7, 7, 7, 7, 7}));
            SimilarOptions options;
            options.top = 100000;
            Similarity similarity = findSimilar(&cohort, options);
            const std::string what = (popular ? "popular answers, " : "answers of their own, ") +
                                     std::to_string(copies) + " copies";
            if (popular) {
                EXPECT_TRUE(similarity.pairs.empty()) << what;
                EXPECT_TRUE(similarity.groups.empty()) << what;
                continue;
            }
            EXPECT_EQ(similarity.pairs.size(), static_cast<size_t>(copies * (copies - 1) / 2)) << what;
            ASSERT_EQ(similarity.groups.size(), 1u) << what;
            EXPECT_EQ(similarity.groups[0].members.size(), static_cast<size_t>(copies)) << what;
            for (uint32_t member : similarity.groups[0].members)
                EXPECT_EQ(cohort[member].path.rfind("ring-", 0), 0u) << what;
        }
}

// A submission of four places, each an answer of two statements in a
// name of its own: a constant of its own where constants[p] is positive,
// nothing where it is 0.
SubmissionEvidence fourPlaces(const std::string& path, const std::string& name, const std::vector<int>& constants) {
    std::vector<CodeLine> code;
    for (int p = 0; p < 4; ++p) {
        if (constants[static_cast<size_t>(p)] == 0) continue;
        const std::string c = std::to_string(constants[static_cast<size_t>(p)]);
        code.push_back({p, kRegionCode, 10 + 3 * p, 10 + 3 * p,
                        name + " = " + name + " * " + std::to_string(p + 2) + " + " + c + ";"});
        code.push_back({p, kRegionCode, 11 + 3 * p, 11 + 3 * p, "if (" + name + " > " + c + ") " + name + " -= n;"});
    }
    return evidenceOf(path, std::move(code), {});
}

// Every pair the ring's fourth ("ring-4th") is in scores under the default
// cut, its three with the other members ("ring-...") among them.
void expectTheFourthUnderTheCutPairByPair(std::vector<SubmissionEvidence>* cohort) {
    SimilarOptions options;
    options.minScore = 0;  // every pair met, to see the fourth's
    options.top = 100000;
    const Similarity all = findSimilar(cohort, options);
    auto path = [&](uint32_t s) { return (*cohort)[s].path; };
    size_t withRing = 0;
    for (const PairMatch& pair : all.pairs) {
        if (path(pair.a) != "ring-4th" && path(pair.b) != "ring-4th") continue;
        withRing += path(pair.a).rfind("ring-", 0) == 0 && path(pair.b).rfind("ring-", 0) == 0;
        EXPECT_LT(pair.score, 0.5) << "pair by pair, the fourth is under the cut: " << path(pair.a) << " ~ "
                                   << path(pair.b);
    }
    EXPECT_EQ(withRing, 3u);
}

// A ring of four in a cohort of 40: three copied one another whole (a
// crowd, one group); the fourth took three of the ring's four answers and
// renamed its variable. Each of those answers is held by four or five of
// the cohort, so that pair by pair the fourth scores under the cut
// against every other member; weighed against the group as one author
// (an answer the group and it alone hold is shared by two), it joins.
// An honest pair that shares an answer of its own stays out, and so does
// one who wrote one of the ring's answers and otherwise its own. One who
// took a single ring answer, which the ring alone holds besides, and left
// the other places blank joins too, less strongly than the fourth (one of
// 40 weighed against one group would hold it by chance about as often as
// one of the cohort's pairs would share a rare answer); at a higher cut
// it is a near member.
TEST(SimilarGroups, ARingIsFoundWholeAndTheHonestStayOut) {
    std::vector<SubmissionEvidence> cohort;
    for (int s = 0; s < 32; ++s)
        cohort.push_back(fourPlaces("honest-" + std::to_string(s), "v" + std::to_string(s),
                                    {100 + 4 * s, 101 + 4 * s, 102 + 4 * s, 103 + 4 * s}));
    // The honest pair: an unusual answer in one place, by chance.
    cohort.push_back(fourPlaces("pair-1", "w", {900, 901, 902, 903}));
    cohort.push_back(fourPlaces("pair-2", "y", {900, 911, 912, 913}));
    // One of the ring's answers also written by an honest examinee.
    cohort.push_back(fourPlaces("also-r1", "z", {11, 921, 922, 923}));
    cohort.push_back(fourPlaces("one-answer", "q", {0, 12, 0, 0}));
    for (int r = 0; r < 3; ++r) cohort.push_back(fourPlaces("ring-" + std::to_string(r), "total", {11, 12, 13, 14}));
    cohort.push_back(fourPlaces("ring-4th", "sum", {11, 12, 13, 931}));
    ASSERT_EQ(cohort.size(), 40u);
    auto named = [&](const std::string& path) {
        for (uint32_t s = 0; s < cohort.size(); ++s)
            if (cohort[s].path == path) return s;
        return UINT32_MAX;
    };
    expectTheFourthUnderTheCutPairByPair(&cohort);
    SimilarOptions options;
    Similarity similarity = findSimilar(&cohort, SimilarOptions());
    ASSERT_EQ(similarity.groups.size(), 1u);
    const Group& ring = similarity.groups[0];
    std::vector<std::string> members;
    for (uint32_t member : ring.members) members.push_back(cohort[member].path);
    EXPECT_EQ(members, (std::vector<std::string>{"one-answer", "ring-0", "ring-1", "ring-2", "ring-4th"}));
    EXPECT_FALSE(ring.identical);  // a crowd no longer: the fourth wrote its own code
    ASSERT_EQ(ring.joined.size(), 2u);
    EXPECT_EQ(ring.joined[0].submission, named("one-answer"));
    EXPECT_EQ(ring.joined[1].submission, named("ring-4th"));
    EXPECT_GE(ring.joined[0].score, 0.5);
    EXPECT_LT(ring.joined[0].score, ring.joined[1].score);
    EXPECT_TRUE(ring.near.empty());
    options = SimilarOptions();
    options.minScore = (ring.joined[0].score + ring.joined[1].score) / 2;
    similarity = findSimilar(&cohort, options);
    ASSERT_EQ(similarity.groups.size(), 1u);
    members.clear();
    for (uint32_t member : similarity.groups[0].members) members.push_back(cohort[member].path);
    EXPECT_EQ(members, (std::vector<std::string>{"ring-0", "ring-1", "ring-2", "ring-4th"}));
    ASSERT_EQ(similarity.groups[0].near.size(), 1u);
    EXPECT_EQ(similarity.groups[0].near[0].submission, named("one-answer"));
    EXPECT_LT(similarity.groups[0].near[0].score, options.minScore);
    // With the fourth's pair with the group's first member set apart by the
    // staff, it no longer joins.
    options = SimilarOptions();
    options.setApart = {{named("ring-0"), named("ring-4th")}};
    similarity = findSimilar(&cohort, options);
    ASSERT_EQ(similarity.groups.size(), 1u);
    members.clear();
    for (uint32_t member : similarity.groups[0].members) members.push_back(cohort[member].path);
    EXPECT_EQ(members, (std::vector<std::string>{"one-answer", "ring-0", "ring-1", "ring-2"}));
}

// A submission of eight places, each an answer of two statements in a
// name of its own around constants[p] (7: the textbook answer most
// wrote).
SubmissionEvidence eightAnswers(const std::string& path, const std::string& name, const std::vector<int>& constants) {
    std::vector<CodeLine> code;
    for (int p = 0; p < 8; ++p) {
        const std::string c = std::to_string(constants[static_cast<size_t>(p)]);
        code.push_back({p, kRegionCode, 10 + 3 * p, 10 + 3 * p,
                        name + " = " + name + " * " + std::to_string(p + 2) + " + " + c + ";"});
        code.push_back({p, kRegionCode, 11 + 3 * p, 11 + 3 * p, "if (" + name + " > " + c + ") " + name + " -= n;"});
    }
    return evidenceOf(path, std::move(code), {});
}

// A ring of four among 300 honest examinees who wrote the textbook answer
// in most places: three wrote the ring's four rare answers and the
// textbook ones, each in names of their own; the fourth took three of the
// four rare answers and wrote its other five places itself. Weighed as a
// copy of all places, against the group or against any member, its five
// places of its own count too much against it; weighed as one who copied
// some places, as a partial copy is, its three rare answers, each held by
// the group and it alone, make it a member. Pair by pair it stays under
// the cut. An honest pair that shares an unusual answer, and one who
// wrote one of the ring's answers and otherwise their own, stay out.
std::vector<SubmissionEvidence> ringOfFourAmong300() {
    std::vector<SubmissionEvidence> cohort;
    for (int s = 0; s < 300; ++s) {
        std::vector<int> constants;
        for (int p = 0; p < 8; ++p) constants.push_back((s + p) % 3 == 0 ? 1000 + 8 * s + p : 7);
        cohort.push_back(eightAnswers("honest-" + std::to_string(s), "v" + std::to_string(s), constants));
    }
    cohort.push_back(eightAnswers("pair-1", "w", {900, 7, 7, 7, 7, 7, 7, 7}));
    cohort.push_back(eightAnswers("pair-2", "y", {900, 7, 7, 911, 7, 7, 7, 7}));
    cohort.push_back(eightAnswers("also-r1", "z", {11, 921, 922, 923, 924, 925, 926, 927}));
    const char* const names[] = {"total", "acc", "res"};
    for (int r = 0; r < 3; ++r)
        cohort.push_back(eightAnswers("ring-" + std::to_string(r), names[r], {11, 12, 13, 14, 7, 7, 7, 7}));
    cohort.push_back(eightAnswers("ring-4th", "sum", {11, 12, 13, 931, 941, 942, 943, 944}));
    return cohort;
}

TEST(SimilarGroups, AFourthWhoTookThreeOfFourRareAnswersAndWroteTheRestJoins) {
    std::vector<SubmissionEvidence> cohort = ringOfFourAmong300();
    auto path = [&](uint32_t s) { return cohort[s].path; };
    expectTheFourthUnderTheCutPairByPair(&cohort);
    Similarity similarity = findSimilar(&cohort, SimilarOptions());
    ASSERT_EQ(similarity.groups.size(), 1u);
    const Group& ring = similarity.groups[0];
    std::vector<std::string> members;
    for (uint32_t member : ring.members) members.push_back(path(member));
    EXPECT_EQ(members, (std::vector<std::string>{"ring-0", "ring-1", "ring-2", "ring-4th"}));
    ASSERT_EQ(ring.joined.size(), 1u);
    EXPECT_EQ(path(ring.joined[0].submission), "ring-4th");
    EXPECT_GE(ring.joined[0].score, 0.5);
    for (const GroupCandidate& near : ring.near) {
        EXPECT_EQ(path(near.submission).rfind("honest-", 0), std::string::npos) << path(near.submission);
        EXPECT_LT(near.score, 0.5);
    }
}

// The least memory (SimilarOptions::memory) in which findSimilar finishes
// on cohort, by bisection.
uint64_t leastMemory(const std::vector<SubmissionEvidence>& cohort, SimilarOptions options) {
    uint64_t fails = 0, fits = uint64_t{1} << 26;
    std::vector<SubmissionEvidence> copy = cohort;
    options.memory = fits;
    EXPECT_FALSE(findSimilar(&copy, options).outOfMemory);
    while (fits - fails > 1) {
        options.memory = fails + (fits - fails) / 2;
        (findSimilar(&copy, options).outOfMemory ? fails : fits) = options.memory;
    }
    return fits;
}

// Growing the groups is counted against the memory given: in the least
// memory that fits, the run is the one without a limit; in a byte less,
// it ends out of memory with nothing kept, no pair and no group half
// grown. With the ring's pairs set apart there is no group to grow, and
// the same pairs fit in less.
TEST(SimilarGroups, GrowingGroupsIsCountedAgainstTheMemoryGiven) {
    std::vector<SubmissionEvidence> cohort = ringOfFourAmong300();
    std::vector<SubmissionEvidence> copy = cohort;
    const Similarity unlimited = findSimilar(&copy, SimilarOptions());
    ASSERT_EQ(unlimited.groups.size(), 1u);
    ASSERT_EQ(unlimited.groups[0].joined.size(), 1u);
    const uint64_t least = leastMemory(cohort, SimilarOptions());
    SimilarOptions options;
    options.memory = least;
    Similarity within = findSimilar(&copy, options);
    ASSERT_FALSE(within.outOfMemory);
    ASSERT_EQ(within.groups.size(), 1u);
    EXPECT_EQ(within.groups[0].members, unlimited.groups[0].members);
    EXPECT_EQ(within.groups[0].joined.size(), 1u);
    EXPECT_EQ(within.groups[0].near.size(), unlimited.groups[0].near.size());
    EXPECT_EQ(within.pairs.size(), unlimited.pairs.size());
    options.memory = least - 1;
    const Similarity over = findSimilar(&copy, options);
    EXPECT_TRUE(over.outOfMemory);
    EXPECT_TRUE(over.pairs.empty());
    EXPECT_TRUE(over.groups.empty());
    SimilarOptions apart;
    std::vector<uint32_t> ring;
    for (uint32_t s = 0; s < cohort.size(); ++s)
        if (cohort[s].path == "ring-0" || cohort[s].path == "ring-1" || cohort[s].path == "ring-2") ring.push_back(s);
    ASSERT_EQ(ring.size(), 3u);
    apart.setApart = {{ring[0], ring[1]}, {ring[0], ring[2]}, {ring[1], ring[2]}};
    const Similarity noGroup = findSimilar(&copy, apart);
    EXPECT_TRUE(noGroup.groups.empty());
    EXPECT_EQ(noGroup.pairs.size(), unlimited.pairs.size());
    EXPECT_LT(leastMemory(cohort, apart), least);
}

// A cohort of honest submissions, each an answer of its own in eight
// places, then crowd copies of one answer of eight places.
std::vector<SubmissionEvidence> honestWithCrowd(int honest, int crowd) {
    std::vector<SubmissionEvidence> cohort;
    for (int s = 0; s < honest; ++s) {
        std::vector<int> constants;
        for (int p = 0; p < 8; ++p) constants.push_back(1000 + s * 8 + p);
        cohort.push_back(eightPlaces("honest-" + std::to_string(s), "v" + std::to_string(s), constants));
    }
    for (int c = 0; c < crowd; ++c) {
        cohort.push_back(eightPlaces("crowd-" + std::to_string(c), "total", {3, 1, 4, 1, 5, 9, 2, 6}));
        cohort.back().digest = digestOf("the copied file");
    }
    return cohort;
}

bool isCrowd(const SubmissionEvidence& evidence) { return evidence.path.rfind("crowd-", 0) == 0; }

// Identical copies, however many: every pair of them scores as copies, and
// they are one group; nobody else is paired.
TEST(SimilarCrowds, IdenticalCopiesAreReportedWhateverTheirNumber) {
    for (int copies : {2, 3, 8, 15, 30}) {
        std::vector<SubmissionEvidence> cohort = honestWithCrowd(200, copies);
        const std::string what = std::to_string(copies) + " copies";
        SimilarOptions options;
        Similarity similarity = findSimilar(&cohort, options);
        const size_t pairs = static_cast<size_t>(copies * (copies - 1) / 2);
        EXPECT_EQ(similarity.crowds, 1u) << what;
        EXPECT_EQ(similarity.pairsOverMinimum, pairs) << what;
        ASSERT_EQ(similarity.pairs.size(), pairs) << what;
        for (const PairMatch& pair : similarity.pairs) {
            EXPECT_TRUE(isCrowd(cohort[pair.a]) && isCrowd(cohort[pair.b])) << what;
            EXPECT_GE(pair.score, kCrowdScore) << what;
            EXPECT_LE(pair.score, 1.0) << what;
            EXPECT_TRUE(pair.identical) << what;
            EXPECT_TRUE(pair.byteIdentical) << what;
        }
        ASSERT_EQ(similarity.groups.size(), 1u) << what;
        const Group& group = similarity.groups[0];
        EXPECT_EQ(group.members.size(), static_cast<size_t>(copies)) << what;
        EXPECT_TRUE(group.identical) << what;
        EXPECT_TRUE(group.byteIdentical) << what;
        EXPECT_EQ(group.pairs, pairs) << what;
        // One score for all: they share the same.
        for (const PairMatch& pair : similarity.pairs) EXPECT_EQ(pair.score, similarity.pairs[0].score) << what;
        // Found at any minimum score up to theirs.
        options.minScore = 0;
        EXPECT_EQ(findSimilar(&cohort, options).pairs.size(), pairs) << what;
        options.minScore = kCrowdScore;
        EXPECT_EQ(findSimilar(&cohort, options).pairs.size(), pairs) << what;
    }
}

// Pairs the staff decided were not copied are still reported, but join
// no group: a group stands on the pairs left, and falls where those left
// no longer join three; a crowd of two set apart is no group.
TEST(SimilarPairs, PairsSetApartJoinNoGroup) {
    std::vector<SubmissionEvidence> cohort;
    for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
    const uint32_t first = static_cast<uint32_t>(cohort.size());
    cohort.push_back(evidence(kOriginal));
    Answer second = kOriginal, third = kOriginal;
    second.name = "second";
    for (size_t at; (at = second.region.find("acc")) != std::string::npos;) second.region.replace(at, 3, "tot");
    third.name = "third";
    third.slot = "sum = sum*2 + n%7;";
    cohort.push_back(evidence(second));
    cohort.push_back(evidence(third));
    const std::pair<uint32_t, uint32_t> firstSecond{first, first + 1}, firstThird{first, first + 2};
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> apart;
        size_t groupPairs;  ///< 0: no group
    } cases[] = {
        {"nothing set apart", {}, 3},
        {"one pair set apart: the other two still join all three", {firstSecond}, 2},
        {"two set apart: the pair left is no group", {firstSecond, firstThird}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimilarOptions options;
        options.setApart = c.apart;
        Similarity similarity = findSimilar(&cohort, options);
        EXPECT_EQ(similarity.pairs.size(), 3u);  // every pair still reported
        ASSERT_EQ(similarity.groups.size(), c.groupPairs > 0 ? 1u : 0u);
        if (c.groupPairs == 0) continue;
        EXPECT_EQ(similarity.groups[0].members, (std::vector<uint32_t>{first, first + 1, first + 2}));
        EXPECT_EQ(similarity.groups[0].pairs, c.groupPairs);
    }
    // Two identical copies are a crowd and a group of two, but for a pair
    // set apart.
    std::vector<SubmissionEvidence> crowd = honestWithCrowd(200, 2);
    SimilarOptions options;
    Similarity found = findSimilar(&crowd, options);
    ASSERT_EQ(found.pairs.size(), 1u);
    ASSERT_EQ(found.groups.size(), 1u);
    options.setApart = {{found.pairs[0].a, found.pairs[0].b}};
    found = findSimilar(&crowd, options);
    EXPECT_EQ(found.pairs.size(), 1u);
    EXPECT_TRUE(found.groups.empty());
}

TEST(SimilarCrowds, TopKeepsSomeOfACrowdAndCountsAll) {
    std::vector<SubmissionEvidence> cohort = honestWithCrowd(200, 30);
    SimilarOptions options;
    options.top = 10;
    Similarity similarity = findSimilar(&cohort, options);
    EXPECT_EQ(similarity.pairs.size(), 10u);
    EXPECT_EQ(similarity.pairsOverMinimum, 435u);
    for (const PairMatch& pair : similarity.pairs) EXPECT_TRUE(isCrowd(cohort[pair.a]) && isCrowd(cohort[pair.b]));
    // The group is the whole crowd, its pairs those kept.
    ASSERT_EQ(similarity.groups.size(), 1u);
    EXPECT_EQ(similarity.groups[0].members.size(), 30u);
    EXPECT_EQ(similarity.groups[0].pairs, 10u);
    options.top = 0;
    EXPECT_TRUE(findSimilar(&cohort, options).pairs.empty());
    EXPECT_EQ(findSimilar(&cohort, options).pairsOverMinimum, 435u);
}

// Answers identical in every place but not in bytes (spacing, comments):
// a crowd still, named identical and not byte-identical.
TEST(SimilarCrowds, IdenticalAnswersInOtherBytesAreACrowdNotByteIdentical) {
    std::vector<SubmissionEvidence> cohort = honestWithCrowd(200, 4);
    cohort[200].digest = digestOf("the copied file, with a comment");
    Similarity similarity = findSimilar(&cohort, SimilarOptions());
    ASSERT_EQ(similarity.pairs.size(), 6u);
    size_t byteIdentical = 0;
    for (const PairMatch& pair : similarity.pairs) {
        EXPECT_TRUE(pair.identical);
        EXPECT_EQ(pair.byteIdentical, pair.a != 200 && pair.b != 200);
        byteIdentical += pair.byteIdentical;
    }
    EXPECT_EQ(byteIdentical, 3u);
    ASSERT_EQ(similarity.groups.size(), 1u);
    EXPECT_TRUE(similarity.groups[0].identical);
    EXPECT_FALSE(similarity.groups[0].byteIdentical);
}

// What is no crowd: more alike than not (the answer everyone wrote),
// nothing written, answers too short to tell copying from the obvious,
// or a popular answer that a few wrote in the same names; each is scored
// as any pair.
TEST(SimilarCrowds, TheMajorityBlankSubmissionsShortAndPopularAnswersAreNoCrowd) {
    const struct {
        const char* what;
        std::vector<SubmissionEvidence> cohort;
        bool paired;  ///< may be, as any pair: code that only they wrote in those names
    } cases[] = {
        {"more alike than the rest", honestWithCrowd(40, 41), false},
        {"nothing written", [] {
             std::vector<SubmissionEvidence> cohort = honestWithCrowd(200, 0);
             for (int c = 0; c < 30; ++c) {
                 cohort.push_back(evidenceOf("crowd-" + std::to_string(c), {}, {}));
                 cohort.back().digest = digestOf("the template as distributed");
             }
             return cohort;
         }(), false},
        {"a short answer", [] {
             std::vector<SubmissionEvidence> cohort = honestWithCrowd(200, 0);
             for (int c = 0; c < 10; ++c) {
                 std::vector<CodeLine> code = {{0, kRegionCode, 10, 10, "sum = n * (n + 1) / 2;"},
                                               {1, kLineSlotCode, 40, 40, "sum = sum * 2;"}};
                 cohort.push_back(evidenceOf("crowd-" + std::to_string(c), std::move(code), {}));
             }
             return cohort;
         }(), false},
        {"a popular answer", [] {
             std::vector<SubmissionEvidence> cohort;
             for (int s = 0; s < 200; ++s)
                 cohort.push_back(eightPlaces("honest-" + std::to_string(s), "v" + std::to_string(s),
                                              {7, 7, 7, 7, 7, 7, 7, 7}));
             for (int c = 0; c < 3; ++c)
                 cohort.push_back(eightPlaces("crowd-" + std::to_string(c), "i", {7, 7, 7, 7, 7, 7, 7, 7}));
             return cohort;
         }(), true},
    };
    for (const auto& c : cases) {
        std::vector<SubmissionEvidence> cohort = c.cohort;
        SharerCounts counts;
        for (const SubmissionEvidence& evidence : cohort) counts.add(evidence);
        const std::vector<uint32_t> crowdOf = crowdsOf(cohort, counts);
        EXPECT_EQ(std::count(crowdOf.begin(), crowdOf.end(), kNoCrowd), static_cast<long>(cohort.size())) << c.what;
        Similarity similarity = findSimilar(&cohort, SimilarOptions());
        EXPECT_EQ(similarity.crowds, 0u) << c.what;
        if (c.paired) {
            for (const PairMatch& pair : similarity.pairs) {
                EXPECT_TRUE(isCrowd(cohort[pair.a]) && isCrowd(cohort[pair.b])) << c.what;
                EXPECT_TRUE(pair.identical) << c.what;
            }
        } else {
            EXPECT_TRUE(similarity.pairs.empty()) << c.what;
            EXPECT_TRUE(similarity.groups.empty()) << c.what;
        }
    }
    // As many as the rest: a crowd again.
    std::vector<SubmissionEvidence> half = honestWithCrowd(41, 41);
    EXPECT_EQ(findSimilar(&half, SimilarOptions()).crowds, 1u);
}

// Two or three submissions alone: rarity cannot be told, identical ones
// are copies still; a crowd of two is a group.
TEST(SimilarCrowds, InATinyCohortIdenticalSubmissionsAreReported) {
    for (int others : {0, 1})
        for (int copies : {2, 3}) {
            if (copies + others > 3) continue;
            std::vector<SubmissionEvidence> cohort = honestWithCrowd(others, copies);
            const std::string what = std::to_string(copies) + " copies, " + std::to_string(others) + " other";
            Similarity similarity = findSimilar(&cohort, SimilarOptions());
            ASSERT_EQ(similarity.pairs.size(), static_cast<size_t>(copies * (copies - 1) / 2)) << what;
            for (const PairMatch& pair : similarity.pairs) {
                EXPECT_TRUE(isCrowd(cohort[pair.a]) && isCrowd(cohort[pair.b])) << what;
                EXPECT_GE(pair.score, kCrowdScore) << what;
                EXPECT_TRUE(pair.byteIdentical) << what;
            }
            ASSERT_EQ(similarity.groups.size(), 1u) << what;
            EXPECT_EQ(similarity.groups[0].members.size(), static_cast<size_t>(copies)) << what;
            EXPECT_TRUE(similarity.groups[0].byteIdentical) << what;
        }
}

// Two who wrote answers that many wrote, but the same two together: no
// single answer is rare enough to bring them together, the two places'
// answers together are.
TEST(SimilarPairs, CommonAnswersRareTogetherBringAPairTogether) {
    std::vector<SubmissionEvidence> cohort;
    for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
    // The formula's writers double sum one way, the downward loop's another.
    cohort.push_back(evidence({"together-1", "sum = n * (n + 1) / 2;", "sum = 2 * sum;", {}}));
    cohort.push_back(evidence({"together-2", "sum = n * (n + 1) / 2;", "sum = 2 * sum;", {}}));
    SimilarOptions options;
    options.minScore = 0.0001;
    options.mostSharers = 4;  // the region's answer and the slot's each have more sharers
    Similarity similarity = findSimilar(&cohort, options);
    EXPECT_GT(scoreOf(similarity, cohort, "together-1", "together-2").score, 0.0);
    options.mostSharers = 1;  // nothing is rare: nobody meets
    EXPECT_EQ(findSimilar(&cohort, options).pairsScored, 0u);
}

TEST(SimilarPairs, TopKeepsTheHighestAndCountsTheRest) {
    std::vector<SubmissionEvidence> cohort;
    for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
    cohort.push_back(evidence(kOriginal));
    Answer copy = kOriginal;
    copy.name = "copy";
    cohort.push_back(evidence(copy));
    Answer another = kOriginal;  // the same region, a slot of its own
    another.name = "another";
    another.slot = "sum = sum * 2 + n % 9 - 1;";
    cohort.push_back(evidence(another));
    Similarity all = similar(&cohort);
    ASSERT_EQ(all.pairs.size(), 3u);
    SimilarOptions options;
    options.top = 1;
    Similarity similarity = findSimilar(&cohort, options);
    ASSERT_EQ(similarity.pairs.size(), 1u);
    EXPECT_EQ(similarity.pairsOverMinimum, 3u);
    const PairMatch& kept = similarity.pairs[0];
    std::vector<std::string> names = {cohort[kept.a].path, cohort[kept.b].path};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"copy", "original"}));
    EXPECT_DOUBLE_EQ(kept.score, all.pairs[0].score);
    // Scores stay within [0, 1]; evidence falls with sharers, and the
    // threshold of a cohort scores 0.5.
    EXPECT_LE(kept.score, 1.0);
    EXPECT_DOUBLE_EQ(rarityEvidence(2, 301), std::log(300.0));
    EXPECT_LT(rarityEvidence(10, 301), rarityEvidence(3, 301));
    EXPECT_EQ(rarityEvidence(301, 301), 0.0);
    EXPECT_EQ(rarityEvidence(1, 301), 0.0);
    EXPECT_DOUBLE_EQ(scoreOfEvidence(evidenceThreshold(300, 8), evidenceThreshold(300, 8)), 0.5);
}


// Byte-identical files share a digest; one byte more, less or other, or
// a digest never made, shares none.
TEST(SimilarEvidence, FileDigestsTellByteIdenticalFiles) {
    const std::string file = std::string("int main(void)\n{\n    return 0;\n}\n") + '\0' + "\xB0\xA1";
    EXPECT_TRUE(digestOf(file).sameAs(digestOf(std::string(file))));
    EXPECT_TRUE(digestOf("").sameAs(digestOf("")));
    std::vector<std::string> others = {file + " ", file.substr(0, file.size() - 1), "", file + std::string(8, '\0')};
    for (size_t i = 0; i < file.size(); ++i) {
        std::string other = file;
        other[i] = static_cast<char>(other[i] ^ 1);
        others.push_back(other);
    }
    for (const std::string& other : others) EXPECT_FALSE(digestOf(file).sameAs(digestOf(other))) << other;
    EXPECT_FALSE(FileDigest().sameAs(FileDigest()));
    EXPECT_FALSE(digestOf(file).sameAs(FileDigest()));
}

std::vector<uint64_t> keysOf(const SubmissionEvidence& evidence) {
    std::vector<uint64_t> keys;
    for (const Fingerprint& print : evidence.prints) keys.push_back(print.key);
    return keys;
}

// One thread makes the evidence of submission after submission with the
// same working lists: the second making of an answer gives what the
// first did, though the one between left its keys behind.
TEST(SimilarEvidence, TheSameAnswerGivesTheSameEvidenceWhateverCameBefore) {
    const SubmissionEvidence first = evidence(kOriginal);
    ASSERT_FALSE(first.prints.empty());
    Answer larger = honestCohort()[0];
    larger.region += "\nif (sum > 100) sum -= 100;\nwhile (sum > 7) { sum = sum / 2 + 1; }";
    evidence(larger);
    const SubmissionEvidence again = evidence(kOriginal);
    EXPECT_EQ(keysOf(again), keysOf(first));
    EXPECT_EQ(again.meetings.size(), first.meetings.size());
}

// What a cohort keeps is the evidence as it was made, in the memory given.
// Code in forms that read alike gives the same fingerprints, every kind of
// them (statements, pairs, runs, whole answers): a for loop and the while
// loop that steps at its body's end; one declaration of several names and
// one of each.
TEST(SimilarEvidence, FormsThatReadAlikeGiveTheSameFingerprints) {
    const struct {
        const char* forms;
        std::string one, other;
    } cases[] = {
        {"for and while",
         "s = 0;\nfor (i = 0; i < n; i++) {\n    if (a[i] > m) s += a[i];\n    else s -= 1;\n}\nr = s * 2;",
         "s = 0;\ni = 0;\nwhile (i < n) {\n    if (a[i] > m) s += a[i];\n    else s -= 1;\n    i++;\n}\nr = s * 2;"},
        {"nested for and while, no braces",
         "for (i = 0; i < n; i++)\n    for (j = 0; j < n; j++)\n        c[i] += a[i] * b[j];\nr = c[0];",
         "i = 0;\nwhile (i < n) {\n    j = 0;\n    while (j < n) {\n        c[i] += a[i] * b[j];\n        j++;\n    }\n"
         "    i++;\n}\nr = c[0];"},
        {"merged and split declarations",
         "int k, p = 1, t;\nt = p * n + k;\nr = t % 7;",
         "int k;\nint p = 1;\nint t;\nt = p * n + k;\nr = t % 7;"},
        {"comparisons reversed",
         "if (n - 1 > a[i] && x == 3) r = n - 1;",
         "if (a[i] < n - 1 && 3 == x) r = n - 1;"},
    };
    // Every key, in any order, and the keys that only bring a pair together.
    auto everyKey = [](const Answer& answer) {
        const SubmissionEvidence made = evidence(answer);
        std::vector<uint64_t> keys;
        for (const Fingerprint& print : made.prints) keys.push_back(print.key);
        std::sort(keys.begin(), keys.end());
        keys.insert(keys.end(), made.meetings.begin(), made.meetings.end());
        keys.push_back(made.allAnswers);
        keys.push_back(made.allWords);
        return keys;
    };
    for (const auto& c : cases) {
        const std::vector<uint64_t> one = everyKey({"one", c.one, "r = r;", {}});
        const std::vector<uint64_t> other = everyKey({"other", c.other, "r = r;", {}});
        EXPECT_FALSE(one.empty()) << c.forms;
        EXPECT_EQ(one, other) << c.forms;
    }
}

// Code an examinee writes alike in every place (what the exam prescribes,
// a habit of the person's) is no part of any place's whole answer: the
// same answers wrapped in the same reading and hand-over, in other names,
// spacing and habits (a + k for &a[j], a flush after each), give the same
// whole answers. Wrapped in one place alone, it is that place's answer.
TEST(SimilarEvidence, CodeRepeatedInEveryPlaceIsNoPartOfAnyAnswer) {
    const std::vector<std::string> own = {"r = a[0] * 3;", "for (i = 1; i < n; i++) r = r * 7 + a[i];",
                                          "r = n % 11;", ""};
    auto wrapped = [&](const std::string& before, const std::string& after, size_t places) {
        std::vector<std::string> answers;
        for (size_t p = 0; p < own.size(); ++p) answers.push_back(p < places ? before + own[p] + after : own[p]);
        return inPlaces("wrapped", answers);
    };
    // The whole answers' keys, by place.
    auto wholes = [](const SubmissionEvidence& made) {
        std::map<int32_t, uint64_t> keys;
        for (const Fingerprint& print : made.prints)
            if (print.kind() == EvidenceKind::kWholeAnswer) keys[print.place] = print.key;
        return keys;
    };
    const std::string reading = "n = read_count();\nfor (j = 0; j < n; j++) scanf(\"%d\", &a[j]);\n";
    const std::string pointer = "n=read_count();\nfor(k=0;k<n;++k) scanf(\"%d\",a+k);\n";
    const auto plain = wholes(wrapped(reading, "\nput_answer(r);", 4));
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(wholes(wrapped(pointer, "\nput_answer(r);\nfflush(stdout);", 4)), plain);
    EXPECT_NE(wholes(wrapped(pointer, "\nput_answer(r);", 1)).at(0), plain.at(0));
    // One statement alone in every answer, the loop each exercise needs,
    // stays the answers': the first answer's whole answer is the same
    // whatever the others are.
    const std::vector<std::string> loops = {"for (i = 0; i < n; i++) r += a[i] * 3;",
                                            "for (i = 0; i < n; i++) r += a[i] * 5;",
                                            "for (i = 0; i < n; i++) r += a[i] * 7;"};
    const std::vector<std::string> others = {loops[0], "r = a[1] * 5;\nr -= n;\nr %= 9;",
                                             "r = a[2] * 7;\nr += n;\nr %= 8;"};
    EXPECT_EQ(wholes(inPlaces("loops", loops)).at(0), wholes(inPlaces("others", others)).at(0));
}

TEST(SimilarEvidence, KeptEvidenceIsTheEvidenceInTheMemoryGiven) {
    LargeBlocks memory;
    SubmissionEvidence made = evidence(kOriginal);
    const std::vector<uint64_t> keys = keysOf(made);
    const std::vector<uint64_t> meetings(made.meetings.begin(), made.meetings.end());
    const std::string text(made.code.text), path = made.path;
    const size_t lines = made.code.lines.size(), changed = made.changed.size();
    SubmissionEvidence kept = keptIn(std::move(made), &memory);
    EXPECT_EQ(kept.path, path);
    EXPECT_EQ(keysOf(kept), keys);
    EXPECT_EQ(std::vector<uint64_t>(kept.meetings.begin(), kept.meetings.end()), meetings);
    EXPECT_EQ(std::string(kept.code.text), text);
    EXPECT_EQ(kept.code.lines.size(), lines);
    EXPECT_EQ(kept.changed.size(), changed);
    EXPECT_EQ(kept.prints.get_allocator().resource(), &memory);
    EXPECT_EQ(kept.code.text.get_allocator().resource(), &memory);
    EXPECT_GE(memory.bytes(), keys.size() * sizeof(Fingerprint) + text.size());
    // Moved, as a cohort's list moves it when it grows, it stays there.
    std::vector<SubmissionEvidence> cohort;
    cohort.push_back(std::move(kept));
    EXPECT_EQ(cohort[0].prints.get_allocator().resource(), &memory);
    EXPECT_EQ(keysOf(cohort[0]), keys);
}

// The count of each key's sharers, against a map: keys alike but for
// their high bits, key 0, and enough keys that the table grows several
// times while some already have counts.
TEST(SimilarIndex, SharerCountsCountEveryKeyAsAMapWould) {
    std::mt19937_64 random(7);
    std::vector<uint64_t> keys = {0, 1, 1ull << 40, 2ull << 40, 3ull << 40, UINT64_MAX};
    for (int i = 0; i < 5000; ++i) keys.push_back(random());
    std::map<uint64_t, uint32_t> model;
    SharerCounts counts;
    for (int round = 0; round < 3; ++round) {
        SubmissionEvidence submission;
        for (size_t i = 0; i < keys.size(); ++i) {
            if ((i + static_cast<size_t>(round)) % (round + 2) != 0) continue;  // each round its own keys
            Fingerprint print{};
            print.key = keys[i];
            submission.prints.push_back(print);
            ++model[keys[i]];
        }
        counts.add(submission);
    }
    for (uint64_t key : keys) EXPECT_EQ(counts.count(key), model.count(key) ? model[key] : 0u) << key;
    EXPECT_EQ(counts.count(12345), 0u);
    EXPECT_EQ(counts.count(4ull << 40), 0u);
}

// The jobs share out the scoring and each keeps its own best pairs: what
// is found and kept must not depend on how many there are.
TEST(SimilarIndex, TheNumberOfJobsChangesNothing) {
    std::vector<SubmissionEvidence> cohort;
    for (const Answer& answer : honestCohort()) cohort.push_back(evidence(answer));
    for (const char* name : {"original", "copy-1", "copy-2", "copy-3"}) {
        Answer copy = kOriginal;
        copy.name = name;
        cohort.push_back(evidence(copy));
    }
    Answer half = kOriginal;  // the region only
    half.name = "half";
    half.slot = "sum = sum * 2;";
    cohort.push_back(evidence(half));
    auto found = [&](int jobs, size_t top) {
        SimilarOptions options;
        options.minScore = 0.01;
        options.top = top;
        options.jobs = jobs;
        Similarity similarity = findSimilar(&cohort, options);
        std::vector<std::string> pairs;
        for (const PairMatch& pair : similarity.pairs)
            pairs.push_back(cohort[pair.a].path + " " + cohort[pair.b].path + " " + std::to_string(pair.score) +
                            " " + std::to_string(pair.places.size()));
        pairs.push_back("scored " + std::to_string(similarity.pairsScored) + ", over " +
                        std::to_string(similarity.pairsOverMinimum) + ", groups " +
                        std::to_string(similarity.groups.size()));
        return pairs;
    };
    for (size_t top : {size_t{1000}, size_t{4}, size_t{1}}) {
        const std::vector<std::string> one = found(1, top);
        ASSERT_GE(one.size(), 2u);
        for (int jobs : {2, 3, 7}) EXPECT_EQ(found(jobs, top), one) << jobs << " jobs, top " << top;
    }
    EXPECT_GE(found(1, 1000).size(), 11u);  // the ten pairs of the copies, and the counts
}

}  // namespace

// The rows of a pair's page: every line of each side once and in order,
// facing a line of the same key or a gap, as many facing as the longest
// common run of keys allows (the textbook table, tests/model); past the
// bound on the work, row by row.
TEST(AlignedRows, MatchAsManyLinesAsTheLongestCommonRunInOrder) {
    std::mt19937 random(32);
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<uint64_t> a(random() % 9), b(random() % 9);
        for (uint64_t& key : a) key = random() % 4;
        for (uint64_t& key : b) key = random() % 4;
        const std::vector<AlignedRow> rows = alignedRows(a, b);
        long nextA = 0, nextB = 0;
        size_t facing = 0;
        for (const AlignedRow& row : rows) {
            ASSERT_TRUE(row.a >= 0 || row.b >= 0) << "a row of two gaps";
            if (row.a >= 0) {
                ASSERT_EQ(row.a, nextA++);
            }
            if (row.b >= 0) {
                ASSERT_EQ(row.b, nextB++);
            }
            if (row.a >= 0 && row.b >= 0) {
                ASSERT_EQ(a[size_t(row.a)], b[size_t(row.b)]) << "lines of other keys face each other";
                ++facing;
            }
        }
        EXPECT_EQ(size_t(nextA), a.size());
        EXPECT_EQ(size_t(nextB), b.size());
        EXPECT_EQ(facing, longestCommonSubsequence(a, b)) << "trial " << trial;
    }
    // A line put in faces a gap; the lines after it face theirs again.
    const std::vector<AlignedRow> inserted = alignedRows({1, 2, 3}, {1, 9, 2, 3});
    ASSERT_EQ(inserted.size(), 4u);
    EXPECT_EQ(inserted[1].a, -1);
    EXPECT_EQ(inserted[1].b, 1);
    EXPECT_EQ(inserted[3].a, 2);
    EXPECT_EQ(inserted[3].b, 3);
    // Past the bound, row by row: a long answer against another costs no more.
    const std::vector<uint64_t> longA(kMostLinePairsAligned / 2 + 1, 7), longB(3, 8);
    const std::vector<AlignedRow> rowByRow = alignedRows(longA, longB);
    ASSERT_EQ(rowByRow.size(), longA.size());
    EXPECT_EQ(rowByRow[2].a, 2);
    EXPECT_EQ(rowByRow[2].b, 2);
    EXPECT_EQ(rowByRow[3].b, -1);
}
