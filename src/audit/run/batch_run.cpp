/*
 * Takes the steps every batch command shares before and after its own work. startBatch checks the
 * report destinations against the template and the inputs before anything is read, settles the
 * memory budget, then reads the template. It then opens the CSV and JSON files and the HTML
 * folder, discarding every report if any of these fails. finishBatch prints the summary, commits
 * the reports, and counts any loss of standard output as a failed run. Failures are told through
 * complain.
 */
#include "audit/run/batch_run.h"

#include <cstdio>
#include <vector>

#include "audit/analysis/readable_text.h"
#include "audit/run/complain.h"
#include "audit/run/exit_status.h"
#include "audit/run/report_destinations.h"
#include "audit/run/standard_output.h"
#include "audit/run/template_reading.h"
#include "platform/interruption.h"
#include "platform/memory_budget.h"

namespace {

// Opens the report file for path, where one is asked for.
bool openReportFile(const std::string& path, ReportSet* reports, ReportStream** stream) {
    // An empty path means this report was not asked for, and the stream is left unset.
    if (path.empty()) return true;
    std::string error;
    *stream = reports->openFile(path, &error);
    if (*stream != nullptr) return true;
    complain(error);
    return false;
}

}  // namespace

bool startBatch(const BatchOptions& options, BatchRun* run) {
    catchInterrupts();
    run->rules = rulesForTemplate(options.templatePath, options.globs);
    std::string error;
    if (!checkReportDestinations({options.csv, options.json, options.html}, options.templatePath,
                                 options.paths, run->rules, &error, options.readOnly)) {
        complain(error);
        return false;
    }
    run->memory = options.memoryLimit > 0 ? options.memoryLimit : comparisonMemoryBudget();
    if (!readAndCheckTemplate(options.templatePath, run->memory, &run->check)) return false;
    reportTemplateProblems(options.templatePath, run->check);
    // The && stops at the first failure, so the JSON file is not opened when the CSV file could
    // not be.
    bool opened = openReportFile(options.csv, &run->reports, &run->csv) &&
                  openReportFile(options.json, &run->reports, &run->json);
    if (opened && !options.html.empty() && !run->reports.createFolder(options.html, &error)) {
        complain(error);
        opened = false;
    }
    // Anything already opened is discarded, so a refused run leaves no report behind.
    if (!opened) {
        run->reports.discard();
        return false;
    }
    // The reports' own paths are left out, so the finder does not take them as submissions.
    run->rules.excluded =
        run->reports.excluded({options.templatePath, options.csv, options.json, options.html});
    return true;
}

void noteSkipped(const SubmissionResult& result) {
    complain("skipped " + decodedPath(result.path) + ": " + result.reason);
}

int reportSearchProblems(const SubmissionWalk& walk) {
    for (const std::string& problem : walk.problems()) complain("cannot search " + decodedPath(problem));
    return walk.problems().empty() ? kAllWell : kRunFailed;
}

int finishBatch(const std::string& summary, bool written, const ReportStream& terminal, BatchRun* run) {
    // When a report writes to standard output, the summary goes to standard error so the report
    // stays whole.
    fwrite(summary.data(), 1, summary.size(), run->reports.standardOutputTaken() ? stderr : stdout);
    std::vector<std::string> messages;
    written = run->reports.commit(written, &messages);
    for (const std::string& message : messages) complain(message);
    // Output to standard output can fail only when it is flushed, so each of these checks is
    // needed.
    if (terminal.error() != 0 || fflush(stdout) != 0 || ferror(stdout) || standardOutputLost()) {
        complain("cannot write the report to standard output");
        written = false;
    }
    return written ? kAllWell : kRunFailed;
}
