// answer-audit submissions TEMPLATE PATH... [--csv FILE] [--json FILE] [--html DIR] [-j N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "audit/batch.h"
#include "audit/commands.h"
#include "audit/counted_words.h"
#include "audit/html_report.h"
#include "audit/pass_in_memory.h"
#include "audit/readable_text.h"
#include "audit/interruption.h"
#include "audit/report_destinations.h"
#include "audit/report_file.h"
#include "audit/report_folder.h"
#include "audit/report_set.h"
#include "audit/reports.h"
#include "audit/submission_finder.h"
#include "audit/template_check.h"
#include "compare/text_comparison.h"
#include "platform/file_identity.h"
#include "platform/process.h"

namespace {

bool outputLost = false;

}  // namespace

// The local time, "2026-12-12 19:30".
std::string now() {
    std::time_t seconds = std::time(nullptr);
    char text[32] = "";
    if (const std::tm* local = std::localtime(&seconds))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
    return text;
}

void reportTemplateProblems(const std::string& path, const TemplateCheck& check) {
    if (check.sound()) return;
    size_t count = check.problems.size() + check.referenceViolations.size();
    complain("the template " + path + " has " + counted(count, "problem", "problems") +
             " (answer-audit template tells more):");
    for (const TemplateFinding& problem : check.problems)
        complain("  " + findingPlace(problem.line) +
                 ": " + problem.message);
}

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
    ReportStream* stream = reports->set.openFile(path);
    if (stream == nullptr) return false;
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
    if (!reports->set.createFolder(options.html)) return false;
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
    return reports->set.commit(written);
}

}  // namespace

MemoryPlan planMemory(uint64_t memory, uint64_t templateBytes, int jobs) {
    uint64_t usable = memory > templateBytes ? memory - templateBytes : 0;
    const uint64_t kFixedPerJob = sizeof(AuditWorkspace) + kKeptFileMemory;
    uint64_t most = usable / 4 / kFixedPerJob;
    if (jobs < 1) jobs = 1;
    if (static_cast<uint64_t>(jobs) > most) jobs = most > 1 ? static_cast<int>(most) : 1;
    return {usable / 4 * 3, jobs};
}

// What the template takes while the run lasts: its bytes, its text and
// form, and their tables.
uint64_t templateFootprint(const TemplateCheck& check) {
    const FileAnalysis& analysis = check.analysis;
    return 2 * analysis.text.size() + analysis.form.size() +
           64 * (analysis.textLineStarts.size() + analysis.formLines.size());
}

void markStandardOutputLost() {
    outputLost = true;
}

bool standardOutputLost() {
    return outputLost;
}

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
    auditTemplate.keepBytes = !options.html.empty();  // for the pages' views of the file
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
