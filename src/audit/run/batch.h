// Auditing many submissions on several threads, their results handed on
// in the order in which their files come, within a memory budget.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "audit/analysis/submission_audit.h"
#include "audit/run/submission_finder.h"

// Work a job does on each of its results before they wait to be
// delivered, with whatever it keeps from one result to the next (working
// memory of its own, never shared with another job's).
class ResultPreparer {
public:
    virtual ~ResultPreparer() = default;
    // Prepares result on the job's thread. What the preparer keeps between
    // results is taken from account, the job's, and given back to it (the
    // account outlives the preparer).
    virtual void prepare(SubmissionResult* result, MemoryAccount* account) = 0;
};

// Audits every file that nextFile gives (until it returns false) on `jobs`
// threads and returns when all are done; a file found to be skipped gets
// a result that says so. nextFile is called on a thread of its own, ahead
// of the audits; deliver is called on one thread at a time, which gets
// each result in the order of the files as soon as it and those before it
// are done. Only a few results wait at any time, whatever the number of
// files.
//
// Memory: each job holds at most budget / jobs bytes for the file it
// audits and its results waiting to be delivered. A file that does not fit
// its job's share is audited again, alone, with the whole budget, once the
// files before it are delivered (later results made meanwhile are made
// again): whether a file fits never depends on the number of jobs, and so
// neither do the results.
//
// Where makePreparer is given, each job makes a preparer of its own with
// it, on its own thread, and destroys it there before the thread ends; the
// preparer is handed each result of a submission audited, before it waits
// to be delivered: work on a result that needs no order is done there, by
// all jobs at once.
void auditAll(const std::function<bool(FoundFile*)>& nextFile,
              const AuditTemplate& auditTemplate, int jobs, uint64_t budget,
              const std::function<void(SubmissionResult&&)>& deliver,
              const std::function<std::unique_ptr<ResultPreparer>()>& makePreparer = nullptr);
