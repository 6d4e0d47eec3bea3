// index.html of the HTML report: the run, counts that are links to their
// filters, a legend of statuses and flags, filters (status or "needs a
// look", flag, path) and a row per submission.
#pragma once

#include <string>
#include <vector>

#include "audit/analysis/submission_audit.h"
#include "audit/analysis/template_check.h"

// What index.html says about the run.
struct HtmlRunInfo {
    std::string templatePath;
    std::vector<TemplateFinding> templateProblems;
    std::string date;     ///< when the run started, local time
    std::string version;  ///< the tool's
};

// A submission's row.
struct IndexRow {
    Status status;
    size_t violations;
    size_t blocks;
    size_t structure;
    int blankPlaces;    ///< places left as distributed
    std::string flags;  ///< as flagList gives them: "nul:3,utf8:1", or "-"
    bool flagged;
    std::string path;
    std::string page;   ///< relative to the folder; empty where it has none
    std::string note;   ///< why it is skipped or unreadable, or that only the encoding differs
    std::string firstFinding;  ///< as firstFinding gives it (UTF-8); empty where there is none
};

std::string indexPage(const std::vector<IndexRow>& rows, const HtmlRunInfo& info);
