// answer-audit similar: finds the submissions that share rare code.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "audit/run/batch_options.h"

struct SimilarCommandOptions {
    BatchOptions batch;
    double minScore = 0.5;
    size_t top = 1000;
    /// The staff's decisions on pairs: a CSV report of an earlier run,
    /// filled in ("" for none).
    std::string decisions;
    /// Folders of earlier years' submissions to the same template
    /// (--past): compared with the current ones only, never written into.
    std::vector<std::string> past;
    /// The command line as given (the program's name first), for the
    /// footer of the HTML report's printed pages.
    std::vector<std::string> arguments;
};

// Returns the exit status (audit/run/exit_status.h): 0 no pair scores
// minScore or more, 1 some pair does, 2 the run could not do all it was
// asked.
int runSimilarCommand(const SimilarCommandOptions& options);
