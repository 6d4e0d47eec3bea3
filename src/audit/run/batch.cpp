/*
 * Gives each batch job memory of its own and audits one found file with it. A JobMemory builds an
 * account with the job's budget, a gate that charges the workspace's file memory to that account,
 * and a workspace kept from one file to the next. auditFound answers a file the finder skipped
 * without reading it. Running out of memory during an audit becomes an unreadable result marked
 * too large, which the batch may audit again alone with the whole budget. The plain auditAll
 * delivers each result unchanged.
 */
#include "audit/run/batch.h"

#include <new>

namespace batch_detail {

namespace {

// A skipped file's result: it is not audited.
AuditedSubmission skippedResult(const FoundFile& found) {
    AuditedSubmission audited;
    audited.result.path = found.path;
    audited.result.status = Status::kSkipped;
    audited.result.reason = found.skipReason;
    return audited;
}

// The WholeFile gate onto an account.
MemoryGate gateOnto(MemoryAccount* account) {
    return {account, [](void* context, uint64_t bytes) { return static_cast<MemoryAccount*>(context)->take(bytes); },
            [](void* context, uint64_t bytes) { static_cast<MemoryAccount*>(context)->give(bytes); }};
}

}  // namespace

// Members are built in their declared order, so the account exists before the gate takes its
// address.
JobMemory::JobMemory(uint64_t budget)
    : account(budget), gate(gateOnto(&account)), workspace(new AuditWorkspace) {
    workspace->file.setGate(&gate);
}

JobMemory::~JobMemory() {
    workspace->file.trim(0);  // gives the file's memory back through the gate
}

AuditedSubmission auditFound(const FoundFile& found, const AuditTemplate& auditTemplate, JobMemory* job) {
    if (!found.skipReason.empty()) return skippedResult(found);
    try {
        return auditSubmission(found.path, found.seenChecked ? &found.seen : nullptr, auditTemplate,
                               &job->account, job->workspace.get());
    } catch (const std::bad_alloc&) {
        // Only allocation failure becomes a result; any other exception leaves auditFound.
        AuditedSubmission audited;
        audited.result.path = found.path;
        audited.result.status = Status::kUnreadable;
        audited.result.reason = "too large: memory ran out";
        audited.tooLarge = true;
        return audited;
    }
}

}  // namespace batch_detail

namespace {

// The preparer of a batch that delivers the results themselves.
class AsAudited : public ResultPreparer<SubmissionResult> {
public:
    SubmissionResult prepare(SubmissionResult&& result, MemoryAccount*) override { return std::move(result); }
};

}  // namespace

void auditAll(const std::function<bool(FoundFile*)>& nextFile, const AuditTemplate& auditTemplate,
              int jobs, uint64_t budget, const std::function<void(SubmissionResult&&)>& deliver) {
    auditAll<SubmissionResult>(
        nextFile, auditTemplate, jobs, budget, deliver,
        [] { return std::unique_ptr<ResultPreparer<SubmissionResult>>(new AsAudited); });
}
