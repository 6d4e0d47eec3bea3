/*
 * Shares a run's memory: after the template's footprint, three quarters is the submission budget
 * and one quarter caps the number of jobs.
 */
#include "audit/run/memory_plan.h"

#include "audit/analysis/submission_audit.h"
#include "audit/analysis/template_check.h"

MemoryPlan planMemory(uint64_t memory, uint64_t templateBytes, int jobs) {
    uint64_t usable = memory > templateBytes ? memory - templateBytes : 0;
    const uint64_t kFixedPerJob = sizeof(AuditWorkspace) + kKeptFileMemory;
    uint64_t most = usable / 4 / kFixedPerJob;
    if (jobs < 1) jobs = 1;
    // With most at 0 or 1, one job still runs; asking for 8 jobs with most 5 gives 5.
    if (static_cast<uint64_t>(jobs) > most) jobs = most > 1 ? static_cast<int>(most) : 1;
    return {usable / 4 * 3, jobs};
}

uint64_t templateFootprint(const TemplateCheck& check) {
    const FileAnalysis& analysis = check.analysis;
    return 2 * analysis.text.size() + analysis.form.size() +
           64 * (analysis.textLineStarts.size() + analysis.formLines.size());
}
