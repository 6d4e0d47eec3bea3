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
bool readAndCheckTemplate(const std::string& path, uint64_t budget,
                          TemplateCheck* check);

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

int runSimilarCommand(const SimilarCommandOptions& options);

// The local time, "2026-12-12 19:30".
std::string now();

// Says on standard error what is wrong with a template that is not sound.
void reportTemplateProblems(const std::string& path, const TemplateCheck& check);

// What each job may hold, and how many jobs there are. Three quarters of
// the memory go to the submissions, whatever the number of jobs, so that
// whether one fits never depends on it; the rest keeps each job's fixed
// buffers, which bounds the number of jobs.
struct MemoryPlan {
    uint64_t budget;
    int jobs;
};
MemoryPlan planMemory(uint64_t memory, uint64_t templateBytes, int jobs);

// What the template takes while the run lasts: its bytes, its text and
// form, and their tables.
uint64_t templateFootprint(const TemplateCheck& check);

// Writes a message about the run to standard error, "answer-audit: " first.
void complain(const std::string& message);

// Standard output was closed when the process started: a report that goes
// there is lost, which is a failure of the run.
void markStandardOutputLost();
bool standardOutputLost();
