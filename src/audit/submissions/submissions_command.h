// answer-audit submissions: audits every submission against the template.
#pragma once

#include "audit/run/batch_options.h"

// Returns the exit status (audit/run/exit_status.h): 0 every submission
// is clean without flags, 1 one needs a look or a file was skipped, 2 the
// run could not do all it was asked.
int runSubmissionsCommand(const BatchOptions& options);
