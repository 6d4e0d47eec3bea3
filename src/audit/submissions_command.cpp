// answer-audit submissions TEMPLATE PATH... [--csv FILE] [--json FILE] [-j N]
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "audit/batch.h"
#include "audit/commands.h"
#include "audit/html_report.h"
#include "audit/readable_text.h"
#include "audit/report_file.h"
#include "audit/reports.h"
#include "audit/submission_finder.h"
#include "audit/template_check.h"
#include "compare/text_comparison.h"
#include "platform/file_identity.h"
#include "platform/process.h"

namespace {

bool outputLost = false;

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
    complain("the template " + path + " has " + std::to_string(count) +
             (count == 1 ? " problem" : " problems") + " (answer-audit template tells more):");
    for (const TemplateFinding& problem : check.problems)
        complain("  " + (problem.line > 0 ? "line " + std::to_string(problem.line) : std::string("file")) +
                 ": " + problem.message);
}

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

struct Reports {
    std::vector<std::unique_ptr<ReportFile>> files;
    std::vector<std::unique_ptr<ReportWriter>> writers;
    bool standardOutputTaken = false;
};

bool openReport(const std::string& path, std::unique_ptr<ReportWriter> (*make)(FILE*),
                Reports* reports) {
    if (path.empty()) return true;
    auto file = std::make_unique<ReportFile>();
    std::string error;
    if (!file->open(path, &error)) {
        complain(error);
        return false;
    }
    if (file->isStandardOutput()) reports->standardOutputTaken = true;
    reports->writers.push_back(make(file->stream()));
    reports->files.push_back(std::move(file));
    return true;
}

// The template, any report file that exists already and the report folder
// are never audited.
std::vector<FileIdentity> excludedFiles(const SubmissionsOptions& options) {
    std::vector<FileIdentity> excluded;
    for (const std::string& path : {options.templatePath, options.csv, options.json, options.html}) {
        FileIdentity identity;
        if (!path.empty() && path != "-" && identifyFile(path.c_str(), &identity))
            excluded.push_back(identity);
    }
    return excluded;
}

}  // namespace

void markStandardOutputLost() {
    outputLost = true;
}

bool standardOutputLost() {
    return outputLost;
}

int runSubmissionsCommand(const SubmissionsOptions& options) {
    for (const std::string& path : {options.csv, options.json}) {
        std::string error;
        if (!path.empty() && !ReportFile::acceptable(path, &error)) {
            complain(error);
            return 2;
        }
    }
    std::string folderError;
    if (!options.html.empty() && !prepareReportFolder(options.html, &folderError)) {
        complain(folderError);
        return 2;
    }
    const uint64_t budget =
        options.memoryLimit > 0 ? options.memoryLimit : comparisonMemoryBudget();
    auto buffers = std::make_unique<PassBuffers>();
    TemplateCheck check;
    if (!readAndCheckTemplate(options.templatePath, budget, buffers.get(), &check)) return 2;
    buffers.reset();
    reportTemplateProblems(options.templatePath, check);

    FinderRules rules = rulesForTemplate(options.templatePath, options.globs);
    rules.excluded = excludedFiles(options);
    SubmissionWalk walk(options.paths, rules);
    // The first file is looked for before any report is created.
    FoundFile first;
    bool found = walk.next(&first);
    size_t problemsShown = 0;
    auto showProblems = [&] {
        for (; problemsShown < walk.problems().size(); ++problemsShown)
            complain("cannot search " + walk.problems()[problemsShown]);
    };
    showProblems();
    if (!found) {
        complain("no submission found");
        return 2;
    }
    bool firstTaken = false;
    auto nextFile = [&](FoundFile* file) {
        if (!firstTaken) {
            *file = std::move(first);
            firstTaken = true;
            return true;
        }
        return walk.next(file);
    };

    Reports reports;
    if (!openReport(options.csv, csvReport, &reports) ||
        !openReport(options.json, jsonReport, &reports))
        return 2;
    if (!reports.standardOutputTaken)
        reports.writers.push_back(terminalReport(stdout, standardOutputIsTerminal()));
    HtmlReport* html = nullptr;
    if (!options.html.empty()) {
        auto report = std::make_unique<HtmlReport>(
            options.html, HtmlRunInfo{options.templatePath, check.problems, now(), options.version});
        html = report.get();
        reports.writers.push_back(std::move(report));
    }

    Tally tally;
    Progress progress;
    AuditTemplate auditTemplate = auditTemplateOf(&check);
    int jobs = options.jobs < 1 ? 1 : options.jobs;
    auditAll(
        nextFile, auditTemplate, jobs, budget / static_cast<uint64_t>(jobs),
        [&](SubmissionResult&& result) {
            if (result.status == Status::kSkipped)
                complain("skipped " + result.path + ": " + result.reason);
            tally.add(result);
            for (auto& writer : reports.writers) writer->add(result);
            progress.update(static_cast<size_t>(tally.total));
        });
    progress.clear();
    showProblems();

    std::string summary = tally.describe() + "\n";
    fwrite(summary.data(), 1, summary.size(), reports.standardOutputTaken ? stderr : stdout);
    bool written = true;
    std::string htmlError;
    if (html != nullptr && !html->finish(&htmlError)) {
        complain(htmlError);
        written = false;
    }
    for (auto& file : reports.files) {
        std::string error;
        if (!file->isStandardOutput() && !file->close(&error)) {
            complain(error);
            written = false;
        }
    }
    // Whatever went to standard output: the terminal report or a "-" report.
    if (fflush(stdout) != 0 || ferror(stdout) || standardOutputLost()) {
        complain("cannot write the report to standard output");
        written = false;
    }
    if (!written) return 2;
    return tally.needingALook > 0 || tally.skipped > 0 || !walk.problems().empty() ? 1 : 0;
}
