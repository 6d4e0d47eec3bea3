// The report as a folder of web pages that open from disk in any browser,
// offline: index.html with a row per submission, and a page for each
// submission that needs a look, its differences side by side with the
// template's, with steps from each such page to the one before and after.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audit/submissions/html_index.h"
#include "audit/submissions/html_page.h"
#include "audit/submissions/reports.h"

class ReportFolder;

class HtmlReport : public ReportWriter {
public:
    // Writes into the folder's work path, noting each file written.
    HtmlReport(ReportFolder* folder, HtmlRunInfo info);
    ~HtmlReport() override;
    // A page is written once the next submission to look at is known (or
    // the report finishes): until then it is the one page kept.
    void add(const SubmissionResult& result) override;
    // Writes the last page and index.html; returns false with *error set
    // when a file could not be written whole.
    bool finish(std::string* error);

private:
    struct Pending {
        PageLink link;
        PageParts parts;
    };
    bool write(const std::string& name, const std::string& content);
    // Writes the kept page with its steps, next being the page after it.
    void writePending(const PageLink* next);

    ReportFolder* folder_;
    HtmlRunInfo info_;
    std::vector<IndexRow> rows_;
    std::unique_ptr<PageLink> previous_;  ///< the page written before the kept one
    std::unique_ptr<Pending> pending_;    ///< the page waiting for its next step
    std::string failure_;
};
