// answer-audit similar: finds the submissions that share rare code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SimilarCommandOptions {
    std::string templatePath;
    std::vector<std::string> paths;
    std::string csv;     ///< empty: none; "-": standard output
    std::string json;
    std::string html;    ///< a folder
    std::vector<std::string> globs;
    int jobs = 1;
    uint64_t memoryLimit = 0;  ///< bytes; 0: the comparer's budget
    double minScore = 0.5;
    size_t top = 1000;
    std::string version;
};

// Returns the exit status: 0 all well, 1 something needs a look, 2 the run
// itself failed.
int runSimilarCommand(const SimilarCommandOptions& options);
