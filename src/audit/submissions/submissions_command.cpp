// answer-audit submissions TEMPLATE PATH... [--csv FILE] [--json FILE] [--html DIR] [-j N]
// [--glob P]... [--memory MIB]
#include "audit/submissions/submissions_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audit/analysis/submission_audit.h"
#include "audit/analysis/template_check.h"
#include "audit/output/report_file.h"
#include "audit/output/report_set.h"
#include "audit/run/batch.h"
#include "audit/run/batch_run.h"
#include "audit/run/complain.h"
#include "audit/run/exit_status.h"
#include "audit/run/local_time.h"
#include "audit/run/memory_plan.h"
#include "audit/run/submission_finder.h"
#include "audit/submissions/html_report.h"
#include "audit/submissions/reports.h"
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

// What writes the reports of the run: the terminal's, and one into each
// report the prelude opened.
struct Writers {
    std::vector<std::unique_ptr<ReportWriter>> all;
    HtmlReport* html = nullptr;
    ReportStream terminal{stdout};
};

void addWriters(const BatchOptions& options, BatchRun* run, Writers* writers) {
    if (run->csv != nullptr) writers->all.push_back(csvReport(run->csv));
    if (run->json != nullptr) writers->all.push_back(jsonReport(run->json));
    if (!run->reports.standardOutputTaken()) writers->all.push_back(terminalReport(&writers->terminal));
    if (run->reports.folder() == nullptr) return;
    auto html = std::make_unique<HtmlReport>(
        run->reports.folder(), HtmlRunInfo{options.templatePath, run->check.problems, now(), options.version});
    writers->html = html.get();
    writers->all.push_back(std::move(html));
}

// Audits every file the walk finds, in path order, handing each result to
// the reports as it comes, and names every file skipped on standard error.
Tally auditEveryFile(const BatchOptions& options, const BatchRun& run, SubmissionWalk* walk,
                     Writers* writers) {
    Tally tally;
    Progress progress;
    AuditTemplate auditTemplate = auditTemplateOf(&run.check);
    auditTemplate.keepBytes = !options.html.empty();  // for the pages' views of the file
    MemoryPlan plan = planMemory(run.memory, templateFootprint(run.check), options.jobs);
    auditAll([&](FoundFile* file) { return walk->next(file); }, auditTemplate, plan.jobs, plan.budget,
             [&](SubmissionResult&& result) {
                 if (result.status == Status::kSkipped) noteSkipped(result);
                 tally.add(result);
                 for (auto& writer : writers->all) writer->add(result);
                 progress.update(static_cast<size_t>(tally.total + tally.skipped));
             });
    progress.clear();
    return tally;
}

}  // namespace

int runSubmissionsCommand(const BatchOptions& options) {
    BatchRun run;
    if (!startBatch(options, &run)) return kRunFailed;
    Writers writers;
    addWriters(options, &run, &writers);
    SubmissionWalk walk(options.paths, run.rules);
    const Tally tally = auditEveryFile(options, run, &walk, &writers);
    int status = reportSearchProblems(walk);
    if (tally.total == 0) {
        complain(tally.skipped > 0 ? "no submission found: every file met was skipped"
                                   : "no submission found");
        run.reports.discard();
        return kRunFailed;
    }
    bool written = true;
    std::string error;
    if (writers.html != nullptr && !writers.html->finish(&error)) {
        complain(error);
        written = false;
    }
    status = worseStatus(status, finishBatch(tally.describe() + "\n", written, writers.terminal, &run));
    return worseStatus(status, tally.needingALook > 0 || tally.skipped > 0 ? kNeedsALook : kAllWell);
}
