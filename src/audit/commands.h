// The subcommands of answer-audit; each returns the exit status: 0 all
// well, 1 something needs a look, 2 the run itself failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TemplateOptions {
    std::string source;
    std::string output;  ///< -o: where the distributable template goes; empty: nowhere
    bool force = false;  ///< --force: write it even where problems remain in it
    std::string lineEnds;  ///< --line-ends: "crlf", "lf", or empty for the source's
};

int runTemplateCommand(const TemplateOptions& options);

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

int runSubmissionsCommand(const SubmissionsOptions& options);

// Reads the template and checks it; prints why not and returns false when
// it cannot be read or is too large. Shared by both commands.
struct TemplateCheck;
struct PassBuffers;
bool readAndCheckTemplate(const std::string& path, uint64_t budget, PassBuffers* buffers,
                          TemplateCheck* check);

// Writes a message about the run to standard error, "answer-audit: " first.
void complain(const std::string& message);

// Standard output was closed when the process started: a report that goes
// there is lost, which is a failure of the run.
void markStandardOutputLost();
bool standardOutputLost();
