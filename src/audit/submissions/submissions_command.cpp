// answer-audit submissions TEMPLATE PATH... [--csv FILE] [--json FILE] [--html DIR] [-j N]
#include "audit/submissions/submissions_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "audit/analysis/pass_in_memory.h"
#include "audit/analysis/readable_text.h"
#include "audit/analysis/template_check.h"
#include "audit/output/counted_words.h"
#include "audit/output/report_file.h"
#include "audit/output/report_folder.h"
#include "audit/output/report_set.h"
#include "audit/run/batch.h"
#include "audit/run/complain.h"
#include "audit/run/local_time.h"
#include "audit/run/memory_plan.h"
#include "audit/run/report_destinations.h"
#include "audit/run/standard_output.h"
#include "audit/run/submission_finder.h"
#include "audit/run/template_reading.h"
#include "audit/submissions/html_report.h"
#include "audit/submissions/reports.h"
#include "compare/text_comparison.h"
#include "platform/file_identity.h"
#include "platform/interruption.h"
#include "platform/memory_budget.h"
#include "platform/process.h"

namespace {

// A line on standard error that says how far the batch is; only at a
// terminal, and only once the batch has taken a second.
class Progress {
public:
    Progress() : shown_(standardErrorIsTerminal()), start_(std::chrono::steady_clock::now()) {}

    void update(size_t done) {
        if (!shown_) return;
        auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        fprintf(stderr, "\r%zu audited", done);
        fflush(stderr);
        written_ = true;
    }

    void clear() {
        if (written_) fprintf(stderr, "\r%40s\r", "");
    }

private:
    bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

// The reports of the run and what writes into each.
struct Reports {
    ReportSet set;
    std::vector<std::unique_ptr<ReportWriter>> writers;
    HtmlReport* html = nullptr;
    ReportStream terminal{stdout};
};

bool openReport(const std::string& path, std::unique_ptr<ReportWriter> (*make)(ReportStream*),
                Reports* reports) {
    if (path.empty()) return true;
    std::string error;
    ReportStream* stream = reports->set.openFile(path, &error);
    if (stream == nullptr) {
        complain(error);
        return false;
    }
    reports->writers.push_back(make(stream));
    return true;
}

// Creates every report's file or folder, nothing yet in its destination's
// place. Returns false, with a message, where one cannot be.
bool openReports(const SubmissionsOptions& options, const TemplateCheck& check, Reports* reports) {
    if (!openReport(options.csv, csvReport, reports) || !openReport(options.json, jsonReport, reports))
        return false;
    if (!reports->set.standardOutputTaken())
        reports->writers.push_back(terminalReport(&reports->terminal));
    if (options.html.empty()) return true;
    std::string error;
    if (!reports->set.createFolder(options.html, &error)) {
        complain(error);
        return false;
    }
    auto html = std::make_unique<HtmlReport>(
        reports->set.folder(), HtmlRunInfo{options.templatePath, check.problems, now(), options.version});
    reports->html = html.get();
    reports->writers.push_back(std::move(html));
    return true;
}

// Puts every report in place; returns false, with a message, where one
// could not be written whole.
bool commitReports(Reports* reports) {
    bool written = true;
    std::string error;
    if (reports->html != nullptr && !reports->html->finish(&error)) {
        complain(error);
        written = false;
    }
    std::vector<std::string> messages;
    written = reports->set.commit(written, &messages);
    for (const std::string& message : messages) complain(message);
    return written;
}

}  // namespace

namespace {

// Refuses, before anything is read, report paths that would land on an
// input or on each other; reads and checks the template, showing its
// problems. Returns false, having said why, where the run cannot go on.
bool prepareRun(const SubmissionsOptions& options, const FinderRules& rules, uint64_t memory,
                TemplateCheck* check) {
    std::string error;
    if (!checkReportDestinations({options.csv, options.json, options.html}, options.templatePath,
                                 options.paths, rules, &error)) {
        complain(error);
        return false;
    }
    if (!readAndCheckTemplate(options.templatePath, memory, check)) return false;
    reportTemplateProblems(options.templatePath, *check);
    return true;
}

// Audits every file the walk finds, in path order, handing each result to
// the reports as it comes, and names every file skipped and every folder
// that could not be searched on standard error.
Tally auditEveryFile(const SubmissionsOptions& options, const TemplateCheck& check, uint64_t memory,
                     SubmissionWalk* walk, Reports* reports) {
    Tally tally;
    Progress progress;
    AuditTemplate auditTemplate = auditTemplateOf(&check);
    MemoryPlan plan = planMemory(memory, templateFootprint(check), options.jobs);
    auditAll([&](FoundFile* file) { return walk->next(file); }, auditTemplate, plan.jobs, plan.budget,
             [&](SubmissionResult&& result) {
                 if (result.status == Status::kSkipped)
                     complain("skipped " + decodedPath(result.path) + ": " + result.reason);
                 tally.add(result);
                 for (auto& writer : reports->writers) writer->add(result);
                 progress.update(static_cast<size_t>(tally.total + tally.skipped));
             });
    progress.clear();
    for (const std::string& problem : walk->problems()) complain("cannot search " + decodedPath(problem));
    return tally;
}

// Ends the run: the tally, the reports put in place. Returns the exit
// status: 2 where nothing was audited or a report could not be written
// whole, 1 where anything needs a look, else 0.
int finishRun(const Tally& tally, const SubmissionWalk& walk, Reports* reports) {
    if (tally.total == 0) {
        complain(tally.skipped > 0 ? "no submission found: every file met was skipped"
                                   : "no submission found");
        reports->set.discard();
        return 2;
    }
    std::string summary = tally.describe() + "\n";
    fwrite(summary.data(), 1, summary.size(), reports->set.standardOutputTaken() ? stderr : stdout);
    bool written = commitReports(reports);
    // Whatever went to standard output: the terminal report or a "-" report.
    if (reports->terminal.error() != 0 || fflush(stdout) != 0 || ferror(stdout) ||
        standardOutputLost()) {
        complain("cannot write the report to standard output");
        written = false;
    }
    if (!written) return 2;
    return tally.needingALook > 0 || tally.skipped > 0 || !walk.problems().empty() ? 1 : 0;
}

}  // namespace

int runSubmissionsCommand(const SubmissionsOptions& options) {
    catchInterrupts();
    FinderRules rules = rulesForTemplate(options.templatePath, options.globs);
    const uint64_t memory =
        options.memoryLimit > 0 ? options.memoryLimit : comparisonMemoryBudget();
    TemplateCheck check;
    if (!prepareRun(options, rules, memory, &check)) return 2;
    Reports reports;
    if (!openReports(options, check, &reports)) {
        reports.set.discard();
        return 2;
    }
    rules.excluded =
        reports.set.excluded({options.templatePath, options.csv, options.json, options.html});
    SubmissionWalk walk(options.paths, rules);
    Tally tally = auditEveryFile(options, check, memory, &walk, &reports);
    return finishRun(tally, walk, &reports);
}
