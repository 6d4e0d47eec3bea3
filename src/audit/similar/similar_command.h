// answer-audit similar: finds the submissions that share rare code.
#pragma once

#include <cstddef>

#include "audit/run/batch_options.h"

struct SimilarCommandOptions {
    BatchOptions batch;
    double minScore = 0.5;
    size_t top = 1000;
};

// Returns the exit status (audit/run/exit_status.h): 0 no pair scores
// minScore or more, 1 some pair does, 2 the run could not do all it was
// asked.
int runSimilarCommand(const SimilarCommandOptions& options);
