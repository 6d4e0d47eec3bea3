// Comparing the template with the masked copy, so that any change to the
// fixed text shows up.
#pragma once

#include "driver/check_paths.h"

// Fills compareCommand: FC /N /W "templatePath" "maskedPath".
void buildCompareCommand(CheckPaths* paths);

// Prints the verdict and the comparison's heading, then the comparison's
// report. Called only after a check without violations. On Windows the
// platform's FC makes the report (run_comparison_fc.cpp), elsewhere this
// process does (run_comparison_builtin.cpp).
void runComparison(const CheckPaths* paths);
