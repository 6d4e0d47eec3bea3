// Where the reports of a run go, checked against each other and against
// the run's inputs before anything is read or written: nothing the tool
// writes may land on a template or a submission, and no report on another.
#pragma once

#include <string>
#include <vector>

#include "audit/run/submission_finder.h"

struct ReportDestinations {
    std::string csv;   ///< a file, "-" for standard output, or "" for none
    std::string json;
    std::string html;  ///< a folder, or ""
};

// Refuses, with *error set: a report file that is a folder, a link or no
// plain file; a report folder that holds anything but an earlier report;
// two reports with one destination; a report file inside the report
// folder; a report that is the template or a submission, by any spelling
// (files are told apart by their identity), or that is any file met in a
// folder given under another name (a hard link), which the walk would
// leave out as a report; a report folder that holds the template or a path
// given. rules say which files in the folders given are submissions.
// readOnly: folders read too (as paths are), and nothing may be written
// anywhere inside them.
bool checkReportDestinations(const ReportDestinations& destinations,
                             const std::string& templatePath,
                             const std::vector<std::string>& paths, const FinderRules& rules,
                             std::string* error, const std::vector<std::string>& readOnly = {});

// Whether one of two paths lies inside the other, or both are one, links
// resolved as far as they exist.
bool pathsOverlap(const std::string& a, const std::string& b);
