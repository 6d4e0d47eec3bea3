// What every command that audits a batch of submissions is told on its
// command line: the template, where to look, where the reports go, and
// how much of the machine to use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BatchOptions {
    std::string templatePath;
    std::vector<std::string> paths;  ///< files, or folders searched for them
    /// Folders read besides paths, into which nothing is ever written
    /// (similar's --past).
    std::vector<std::string> readOnly;
    std::string csv;     ///< empty: none; "-": standard output
    std::string json;
    std::string html;    ///< a folder
    std::vector<std::string> globs;  ///< --glob, any number
    int jobs = 1;
    uint64_t memoryLimit = 0;  ///< bytes all jobs together may hold; 0: the comparer's budget
    std::string version;       ///< the tool's, for the reports that name it
};
