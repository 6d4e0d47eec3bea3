// The steps every batch command takes before and after its own work on
// the submissions: the same checks, in the same order, with the same words
// and the same statuses whichever command runs.
#pragma once

#include <cstdint>
#include <string>

#include "audit/analysis/submission_audit.h"
#include "audit/analysis/template_check.h"
#include "audit/output/report_file.h"
#include "audit/output/report_set.h"
#include "audit/run/batch_options.h"
#include "audit/run/submission_finder.h"

// What a batch run starts with.
struct BatchRun {
    FinderRules rules;      ///< which files are submissions, the reports left out
    uint64_t memory = 0;    ///< bytes the run may hold
    TemplateCheck check;    ///< the template, read and checked
    ReportSet reports;      ///< every report, being written
    ReportStream* csv = nullptr;   ///< the open report files, or nullptr where none is asked for
    ReportStream* json = nullptr;
};

// The prelude: catches interrupts; refuses, before anything is read,
// report paths that would land on an input or on each other; reads and
// checks the template, showing its problems; opens the CSV and JSON report
// files and creates the report folder. Returns false, having said why and
// with nothing left behind, where the run cannot go on (exit status 2).
bool startBatch(const BatchOptions& options, BatchRun* run);

// Says that a file met was skipped, and why (each command lists them).
void noteSkipped(const SubmissionResult& result);

// Names on standard error every folder that could not be searched;
// returns the step's status: 2 where there is one, for the run did not see
// everything it was asked to (and no report can show what it missed).
int reportSearchProblems(const SubmissionWalk& walk);

// The epilogue: writes the summary line to standard output, or to
// standard error where a report took standard output; puts every report in
// place where `written` (the command wrote them all whole); checks that
// whatever went to standard output (terminal, a report of "-") got there.
// Returns the step's status: 0, or 2 where a report was lost.
int finishBatch(const std::string& summary, bool written, const ReportStream& terminal, BatchRun* run);
