// The exit status of answer-audit, one rule for every command, as GNU
// diff has it: each step of a run says 0 (all well), 1 (something needs a
// look) or 2 (the step failed: the run could not do all it was asked),
// and the run ends with the largest.
#pragma once

#include <algorithm>

constexpr int kAllWell = 0;
constexpr int kNeedsALook = 1;
constexpr int kRunFailed = 2;

// The status of a run so far together with a step's.
inline int worseStatus(int run, int step) {
    return std::max(run, step);
}
