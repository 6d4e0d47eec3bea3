// The report as a folder of web pages that open from disk in any browser,
// offline: index.html with a row per submission, and a page for each
// submission that needs a look, its differences side by side with the
// template's.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audit/reports.h"
#include "audit/template_check.h"

// What index.html says about the run.
struct HtmlRunInfo {
    std::string templatePath;
    std::vector<TemplateFinding> templateProblems;
    std::string date;     ///< when the run started, local time
    std::string version;  ///< the tool's
};

class ReportFolder;

class HtmlReport : public ReportWriter {
public:
    // Writes into the folder's work path, noting each file written.
    HtmlReport(ReportFolder* folder, HtmlRunInfo info);
    ~HtmlReport() override;
    void add(const SubmissionResult& result) override;
    // Writes index.html; returns false with *error set when a page or the
    // index could not be written whole.
    bool finish(std::string* error);

private:
    struct Row;
    bool write(const std::string& name, const std::string& content);

    ReportFolder* folder_;
    HtmlRunInfo info_;
    std::vector<Row> rows_;
    std::string failure_;
};

// Text escaped for HTML, in content and in attribute values alike.
std::string escapeHtml(std::string_view utf8);

// Writes content whole to path; where it cannot, sets *failure (when
// empty) to a message naming shownName and returns false.
bool writeReportFile(const std::filesystem::path& path, const std::string& shownName,
                     const std::string& content, std::string* failure);

// A path as HTML: decoded as people read it (decodedPath), control
// bytes as their pictures, bytes that are no character as \xNN.
std::string pathAsHtml(const std::string& path);

// A line of a file (GBK, or UTF-8 where the file reads so) as HTML: tabs
// expanded to columns of eight, control bytes as their pictures, bytes that
// do not convert as \xNN in their own style, everything escaped.
std::string lineAsHtml(std::string_view bytes, bool utf8File);
