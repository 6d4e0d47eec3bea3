/*
 * Builds the HTML report one submission at a time. Each result becomes an index row; a result that
 * needs a look also gets its page and, where its bytes were kept, a view of the whole file. A
 * page's steps name the page after it, so each page waits in pending_ until the next one exists,
 * and is then written with previous_ as its step back. finish writes the last waiting page and
 * then index.html. Write failures are gathered in failure_ rather than stopping the run, and
 * finish reports them once.
 */
#include "audit/submissions/html_report.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "audit/analysis/text_encoding.h"
#include "audit/output/html_text.h"
#include "audit/output/report_file.h"
#include "audit/output/report_folder.h"
#include "audit/output/report_folder_file.h"
#include "audit/output/html_assets.h"
#include "audit/submissions/reports.h"
#include "platform/error_text.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPagesFolder[] = "pages";

}  // namespace

HtmlReport::HtmlReport(ReportFolder* folder, HtmlRunInfo info)
    : folder_(folder), info_(std::move(info)) {
    write(kStyleSheetName, std::string(reportStyleSheet()));
    write(kPageScriptName, std::string(pageScript()));
}

HtmlReport::~HtmlReport() = default;

bool HtmlReport::write(const std::string& name, const std::string& content) {
    folder_->wrote(name);
    return writeReportFile(fs::path(folder_->workPath()) / name,
                           (fs::path(folder_->destination()) / name).string(), content, &failure_);
}

void HtmlReport::writePending(const PageLink* next) {
    assert(pending_ != nullptr);
    // previous_ must be read here, before it is replaced below: the kept page's step back is the
    // page written before it.
    write(std::string(kPagesFolder) + "/" + pending_->link.file,
          pageWithSteps(pending_->parts, previous_.get(), next));
    previous_ = std::make_unique<PageLink>(std::move(pending_->link));
    pending_.reset();
}

void HtmlReport::add(const SubmissionResult& result) {
    IndexRow row{result.status,
                 result.violations.size(),
                 result.differences.size(),
                 result.structure.size(),
                 result.blankPlaces,
                 flagList(result.flags),
                 !result.flags.empty(),
                 result.path,
                 "",
                 result.onlyEncodingDiffers() ? "encoding only" : utf8OrReplaced(result.reason),
                 // the note says already why a file is skipped or unreadable
                 result.reason.empty() ? firstFinding(result) : std::string()};
    if (result.needsALook()) {
        // rows_ does not hold this row yet, so size() + 1 is its number counted from 1: the third
        // result added gets 00003.html.
        const std::string file = pageFileName(rows_.size() + 1);
        row.page = std::string(kPagesFolder) + "/" + file;
        std::string fileView;
        if (!result.bytes.empty()) {
            fileView = fileViewName(rows_.size() + 1);
            write(std::string(kPagesFolder) + "/" + fileView, fileViewPage(result, file));
        }
        auto page = std::make_unique<Pending>(
            Pending{PageLink{file, pathAsHtml(result.path), result.status},
                    submissionPage(result, info_.templatePath, fileView)});
        // Example: rows 2 and 5 need a look. Adding row 5 writes 00002.html with its next step to
        // 00005.html, and 00005.html is then kept.
        if (pending_ != nullptr) writePending(&page->link);
        pending_ = std::move(page);
    }
    rows_.push_back(std::move(row));
}

bool HtmlReport::finish(std::string* error) {
    if (pending_ != nullptr) writePending(nullptr);
    write("index.html", indexPage(rows_, info_));
    // The results of the writes above are not checked one by one; failure_ carries any failure
    // among them.
    if (!failure_.empty()) {
        *error = failure_;
        return false;
    }
    return true;
}
