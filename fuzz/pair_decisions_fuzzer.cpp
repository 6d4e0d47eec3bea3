// The staff's decisions file, read by answer-audit similar --decisions,
// on any bytes: it is read or refused, never half read; a refusal names
// a line; every decision read is on two different, non-empty paths, no
// pair twice, with a score from 0 to 1 where it has one; and the
// decisions written back as a CSV report writes its cells read back the
// same.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audit/output/csv_field.h"
#include "audit/similar/pair_decisions.h"

namespace {

void checkAt(bool condition, const char* what, int line) {
    if (condition) return;
    fprintf(stderr, "pair_decisions_fuzzer.cpp:%d: %s\n", line, what);
    abort();
}
#define check(condition) checkAt((condition), #condition, __LINE__)

// The decisions as a CSV report with its decision and note filled in
// would hold them.
std::string written(const std::vector<PairDecision>& decisions) {
    std::string csv = "\xEF\xBB\xBF" "a,b,decision,note\r\n";
    for (const PairDecision& decision : decisions)
        csv += csvField(decision.a) + "," + csvField(decision.b) + "," + csvField(decisionWord(decision.decision)) +
               "," + csvField(decision.note) + "\r\n";
    return csv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<PairDecision> decisions(1);
    std::string error;
    if (!readPairDecisions(bytes, &decisions, &error)) {
        check(decisions.empty());
        check(error.rfind("line ", 0) == 0);
        return 0;
    }
    std::set<std::pair<std::string, std::string>> pairs;
    for (const PairDecision& decision : decisions) {
        check(!decision.a.empty() && !decision.b.empty() && decision.a != decision.b);
        check(decision.line >= 1);
        check(!decision.hasScore || (decision.score >= 0 && decision.score <= 1));
        check(pairs.insert(std::minmax(decision.a, decision.b)).second);
    }
    std::vector<PairDecision> again;
    check(readPairDecisions(written(decisions), &again, &error));
    check(again.size() == decisions.size());
    for (size_t i = 0; i < again.size() && i < decisions.size(); ++i) {
        check(again[i].a == decisions[i].a && again[i].b == decisions[i].b);
        check(again[i].decision == decisions[i].decision && again[i].note == decisions[i].note);
    }
    return 0;
}
