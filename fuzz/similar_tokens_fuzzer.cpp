// The tokenizer of answer-audit similar, and the fingerprints made from
// its tokens, on any bytes: every token must be a non-empty piece of one
// of the lines given, in order, on its own line's number; statements span
// lines that exist; the same code always gives the same fingerprints,
// is the same code as itself and no longer with one more place, and
// has the digest of its bytes alone; a place has one whole answer at most,
// and only code in three places or more has parts kept for the person.
//
// Input: the code; a line end splits it into lines, a byte 0x01 starts
// the next marked place.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audit/analysis/file_digest.h"
#include "audit/similar/identical_code.h"
#include "audit/similar/similar_evidence.h"
#include "audit/similar/similar_tokens.h"

namespace {

void checkAt(bool condition, const char* what, int line) {
    if (condition) return;
    fprintf(stderr, "similar_tokens_fuzzer.cpp:%d: %s\n", line, what);
    abort();
}
#define check(condition) checkAt((condition), #condition, __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<CodeLine> code;
    std::vector<NumberedLine> lines;
    int32_t place = 0;
    int lineNumber = 1;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(start, end - start);
        size_t cut;
        while ((cut = line.find('\x01')) != std::string::npos) {
            code.push_back({place, kRegionCode, lineNumber, lineNumber, line.substr(0, cut)});
            line.erase(0, cut + 1);
            ++place;
        }
        code.push_back({place, kRegionCode, lineNumber, lineNumber, line});
        ++lineNumber;
        start = end + 1;
    }
    for (const CodeLine& line : code) lines.push_back({line.sourceLine, line.text});

    std::vector<Token> tokens = tokenize(lines);
    size_t lineIndex = 0;
    size_t lastLine = SIZE_MAX;
    const char* last = nullptr;
    for (const Token& token : tokens) {
        check(!token.text.empty());
        // The token lies in a line at or after the previous token's (the
        // lines are strings of their own: only a line orders addresses).
        while (lineIndex < lines.size() &&
               !(token.text.data() >= lines[lineIndex].text.data() &&
                 token.text.data() + token.text.size() <=
                     lines[lineIndex].text.data() + lines[lineIndex].text.size()))
            ++lineIndex;
        check(lineIndex < lines.size());
        check(token.line == lines[lineIndex].line);
        // Within a line, tokens come in order and never overlap.
        check(lineIndex != lastLine || token.text.data() >= last);
        lastLine = lineIndex;
        last = token.text.data() + token.text.size();
    }
    for (const Statement& statement : canonicalStatements(tokens)) {
        check(!statement.concrete.empty());
        check(statement.concrete.size() == statement.abstract.size());
        check(statement.firstLine >= 1 && statement.firstLine <= statement.lastLine &&
              statement.lastLine < lineNumber);
    }
    SubmissionEvidence first = evidenceOf("a", code, {});
    SubmissionEvidence second = evidenceOf("b", code, {});
    check(first.prints.size() == second.prints.size());
    std::vector<uint64_t> keys;
    for (size_t i = 0; i < first.prints.size(); ++i) {
        check(first.prints[i].key == second.prints[i].key);
        check(first.prints[i].firstLine <= first.prints[i].lastLine);
        keys.push_back(first.prints[i].key);
    }
    // At most one whole answer of each kind in a place; parts of answers
    // keyed once for the person (kNamesPlace) only where the code is in
    // three places or more, the least in which anything is repeated.
    std::vector<std::pair<int32_t, int>> wholes;
    for (const Fingerprint& print : first.prints) {
        if (print.kind() == EvidenceKind::kWholeAnswer || print.kind() == EvidenceKind::kWholeAnswerWords) {
            check(print.place >= 0 && print.place <= place);
            wholes.push_back({print.place, static_cast<int>(print.kind())});
        }
        if (print.place == kNamesPlace && print.kind() != EvidenceKind::kName) check(place >= 2);
    }
    std::sort(wholes.begin(), wholes.end());
    check(std::adjacent_find(wholes.begin(), wholes.end()) == wholes.end());
    // Each key once.
    std::sort(keys.begin(), keys.end());
    check(std::adjacent_find(keys.begin(), keys.end()) == keys.end());
    // The same code is the same code; with code in one more place, not.
    check(sameCode(first, second));
    std::vector<CodeLine> more = code;
    more.push_back({place + 1, kRegionCode, lineNumber, lineNumber, ";"});
    check(!sameCode(first, evidenceOf("c", more, {})));
    check(digestOf(input).sameAs(digestOf(std::string(input))));
    check(!digestOf(input).sameAs(digestOf(input + ' ')));
    return 0;
}
