// answer-audit similar TEMPLATE PATH... [--json FILE] [--csv FILE] [--html DIR] [-j N]
// [--glob P]... [--min-score S] [--top N] [--memory MIB]
#include "audit/similar/similar_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <new>
#include <optional>

#include "audit/analysis/readable_text.h"
#include "audit/analysis/template_check.h"
#include "audit/output/counted_words.h"
#include "audit/output/report_set.h"
#include "audit/run/batch.h"
#include "audit/run/batch_run.h"
#include "audit/run/complain.h"
#include "audit/run/exit_status.h"
#include "audit/run/local_time.h"
#include "audit/run/memory_plan.h"
#include "audit/run/submission_finder.h"
#include "audit/similar/similar_evidence.h"
#include "audit/similar/similar_html.h"
#include "audit/similar/similar_index.h"
#include "audit/similar/similar_reports.h"
#include "platform/large_blocks.h"

namespace {

// The template's marked places in order, without the end marker.
std::vector<TemplatePlace> markedPlaces(const TemplateCheck& check) {
    std::vector<TemplatePlace> places;
    for (const TemplatePlace& place : check.places)
        if (place.kind != kEndMarkerLine) places.push_back(place);
    return places;
}

// A submission as similar gets it from the batch: its evidence or, where
// there is none, the result that says why (skipped, or not compared).
struct Compared {
    SubmissionResult result;  ///< a file without evidence: its path, status and reason
    std::optional<SubmissionEvidence> evidence;
};

// A job's maker of evidence: the fingerprints of each submission it
// audits, made in a workspace of its own whose room is taken from the
// job's account. A submission whose evidence cannot be made within it is
// one that could not be compared, named as such.
class EvidencePreparer : public ResultPreparer<Compared> {
public:
    Compared prepare(SubmissionResult&& result, MemoryAccount* account) override {
        Compared compared;
        if (result.status == Status::kSkipped || result.status == Status::kUnreadable) {
            compared.result = std::move(result);
            return compared;
        }
        try {
            SubmissionEvidence evidence = evidenceOf(result, std::move(result.code), &workspace_);
            if (!chargeWorkspace(account))
                return cannotCompare(result.path, "too large to compare within the memory budget");
            compared.evidence.emplace(std::move(evidence));
        } catch (const std::bad_alloc&) {
            workspace_.release();
            chargeWorkspace(account);
            return cannotCompare(result.path, "too large: memory ran out");
        }
        return compared;
    }

private:
    // Takes what the workspace has grown to from account, or gives back
    // what it shrank by; where the growth does not fit, its room is given
    // back, and with it the account's charge, and false is returned.
    bool chargeWorkspace(MemoryAccount* account) {
        const uint64_t now = workspace_.bytes();
        if (now <= charged_) {
            account->give(charged_ - now);
            charged_ = now;
            return true;
        }
        if (account->take(now - charged_)) {
            charged_ = now;
            return true;
        }
        workspace_.release();
        account->give(charged_);
        charged_ = 0;
        return false;
    }

    // A submission not compared, and why.
    static Compared cannotCompare(std::string path, const std::string& reason) {
        Compared compared;
        compared.result.path = std::move(path);
        compared.result.status = Status::kUnreadable;
        compared.result.reason = reason;
        return compared;
    }

    EvidenceWorkspace workspace_;
    uint64_t charged_ = 0;  ///< taken from the job's account for the workspace
};

}  // namespace

int runSimilarCommand(const SimilarCommandOptions& options) {
    BatchRun start;
    if (!startBatch(options.batch, &start)) return kRunFailed;
    ReportSet& reports = start.reports;
    const TemplateCheck& check = start.check;
    SubmissionWalk walk(options.batch.paths, start.rules);

    AuditTemplate auditTemplate = auditTemplateOf(&check);
    auditTemplate.keepCode = true;
    MemoryPlan plan = planMemory(start.memory, templateFootprint(check), options.batch.jobs);
    // The evidence of every submission, and the count of its fingerprints,
    // is kept until all are read: within the memory the audits of one batch
    // may hold.
    LargeBlocks keptMemory;  // the cohort's code, fingerprints and keys: declared first, to go last
    std::vector<SubmissionEvidence> cohort;
    SharerCounts counts;  // counted as the evidence comes, while the jobs go on
    uint64_t evidenceBytes = 0;
    bool outOfMemory = false;
    bool tooMany = false;
    size_t skipped = 0, unreadable = 0;
    auditAll<Compared>(
        [&](FoundFile* file) { return walk.next(file); }, auditTemplate, plan.jobs, plan.budget,
        [&](Compared&& compared) {
            const SubmissionResult& result = compared.result;
            if (result.status == Status::kSkipped) {
                noteSkipped(result);
                ++skipped;
                return;
            }
            if (result.status == Status::kUnreadable) {
                complain("cannot compare " + decodedPath(result.path) + ": " + result.reason);
                ++unreadable;
                return;
            }
            if (outOfMemory || tooMany || !compared.evidence) return;
            if (cohort.size() == kMostInCohort) {
                tooMany = true;
                return;
            }
            try {
                SubmissionEvidence evidence = keptIn(std::move(*compared.evidence), &keptMemory);
                evidenceBytes += evidence.bytes();
                counts.add(evidence);
                if (evidenceBytes + counts.bytes() > plan.budget) {
                    outOfMemory = true;
                    return;
                }
                cohort.push_back(std::move(evidence));
            } catch (const std::bad_alloc&) {
                outOfMemory = true;  // the system's memory, before the budget's
            }
        },
        // The fingerprints are made by the jobs, all at once.
        [] { return std::unique_ptr<ResultPreparer<Compared>>(new EvidencePreparer); });
    int status = reportSearchProblems(walk);
    if (outOfMemory) {
        complain("the evidence of " + counted(cohort.size() + 1, "submission", "submissions") +
                 " does not fit in the memory given: give more with --memory");
        reports.discard();
        return kRunFailed;
    }
    if (tooMany) {
        complain("more than " + countText(kMostInCohort) + " submissions: compare them in parts");
        reports.discard();
        return kRunFailed;
    }
    if (cohort.empty()) {
        complain(skipped > 0 || unreadable > 0 ? "no submission found that could be compared"
                                               : "no submission found");
        reports.discard();
        return kRunFailed;
    }
    if (cohort.size() < 3)
        complain("only " + counted(cohort.size(), "submission", "submissions") +
                 ": rarity cannot be told in so small a cohort, every shared line looks rare");

    SimilarOptions similarOptions;
    similarOptions.minScore = options.minScore;
    similarOptions.top = options.top;
    similarOptions.jobs = plan.jobs;
    // The index, the scoring and the pairs' details: within what the
    // evidence and its counts left of the budget.
    const uint64_t cohortBytes = evidenceBytes + counts.bytes();
    similarOptions.memory = std::max<uint64_t>(plan.budget > cohortBytes ? plan.budget - cohortBytes : 0, 1);
    Similarity similarity = findSimilar(&cohort, counts, similarOptions);
    if (similarity.outOfMemory) {
        complain("the index of " + counted(cohort.size(), "submission", "submissions") +
                 " does not fit in the memory given: give more with --memory");
        reports.discard();
        return kRunFailed;
    }
    SimilarRun run{options.batch.templatePath, markedPlaces(check), &cohort, &similarity, similarOptions,
                   now(), options.batch.version, groupNumbers(cohort.size(), similarity.groups)};

    ReportStream terminal(stdout);
    if (!reports.standardOutputTaken()) writeSimilarTable(run, &terminal);
    if (start.json != nullptr) writeSimilarJson(run, start.json);
    if (start.csv != nullptr) writeSimilarCsv(run, start.csv);
    bool written = true;
    std::string error;
    if (reports.folder() != nullptr && !writeSimilarHtml(run, reports.folder(), &error)) {
        complain(error);
        written = false;
    }
    std::string summary = similarSummary(run);
    if (skipped > 0) summary += "; " + counted(skipped, "file", "files") + " skipped";
    if (unreadable > 0) summary += "; " + counted(unreadable, "file", "files") + " could not be compared";
    status = worseStatus(status, finishBatch(summary + "\n", written, terminal, &start));
    // A file that could not be read is in no pair: the run did not compare
    // all it was asked to.
    status = worseStatus(status, unreadable > 0 ? kRunFailed : kAllWell);
    return worseStatus(status, similarity.pairsOverMinimum == 0 ? kAllWell : kNeedsALook);
}
