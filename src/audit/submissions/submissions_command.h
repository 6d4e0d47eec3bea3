// answer-audit submissions: audits every submission against the template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SubmissionsOptions {
    std::string templatePath;
    std::vector<std::string> paths;
    std::string csv;     ///< empty: none; "-": standard output
    std::string json;
    std::string html;    ///< a folder
    std::vector<std::string> globs;  ///< --glob, any number
    int jobs = 1;
    uint64_t memoryLimit = 0;  ///< bytes all jobs together may hold; 0: the comparer's budget
    std::string version;       ///< the tool's, for the reports that name it
};

// Returns the exit status: 0 all well, 1 something needs a look, 2 the run
// itself failed.
int runSubmissionsCommand(const SubmissionsOptions& options);
