// answer-audit template: checks a template and writes its distributable
// form.
#pragma once

#include <string>

struct TemplateOptions {
    std::string source;
    std::string output;  ///< -o: where the distributable template goes; empty: nowhere
    bool force = false;  ///< --force: write it even where problems remain in it
    std::string lineEnds;  ///< --line-ends: "crlf", "lf", or empty for the source's
};

// Returns the exit status: 0 the template is sound, 1 it has problems, 2
// the run itself failed.
int runTemplateCommand(const TemplateOptions& options);
