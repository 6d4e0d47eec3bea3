// answer-audit similar TEMPLATE PATH... [--json FILE] [--csv FILE] [--html DIR] [-j N]
// [--glob P]... [--min-score S] [--top N] [--memory MIB] [--decisions FILE]
// [--past DIR]...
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
#include "audit/run/report_destinations.h"
#include "audit/run/submission_finder.h"
#include "audit/similar/decided_pairs.h"
#include "audit/similar/pair_decisions.h"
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
    bool misfit = false;  ///< an earlier year's that does not fit the template: result.reason says how
};

// Why an earlier year's submission does not fit the template, or "" where
// it does: it lacks markers of the template's (another exam's, or another
// version of this one), so its places are not the template's.
std::string misfitReason(const SubmissionResult& result) {
    size_t missing = 0;
    for (const StructureFinding& finding : result.structure) missing += finding.kind == StructureKind::kMissing;
    if (missing == 0) return "";
    return "does not fit the template: " + counted(missing, "of its markers is", "of its markers are") + " missing";
}

// A job's maker of evidence: the fingerprints of each submission it
// audits, made in a workspace of its own whose room is taken from the
// job's account. A submission whose evidence cannot be made within it is
// one that could not be compared, named as such.
class EvidencePreparer : public ResultPreparer<Compared> {
public:
    /// past: the submissions are an earlier year's.
    explicit EvidencePreparer(bool past) : past_(past) {}

    Compared prepare(SubmissionResult&& result, MemoryAccount* account) override {
        Compared compared;
        if (result.status == Status::kSkipped || result.status == Status::kUnreadable) {
            compared.result = std::move(result);
            return compared;
        }
        if (past_) {
            std::string misfit = misfitReason(result);
            if (!misfit.empty()) {
                compared = cannotCompare(std::move(result.path), misfit);
                compared.misfit = true;
                return compared;
            }
        }
        try {
            SubmissionEvidence evidence = evidenceOf(result, std::move(result.code), &workspace_);
            evidence.audit = findingsOf(result);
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
    const bool past_;
};

// The cohort as the batch delivers it: the evidence of every submission,
// and the count of its fingerprints, kept until all are read, within the
// memory the audits of one batch may hold (the budget).
class Cohort {
public:
    explicit Cohort(uint64_t budget) : budget_(budget) {}

    // Takes one submission as the batch delivers it (one at a time): its
    // evidence kept, or why there is none said on standard error.
    void take(Compared&& compared) {
        const SubmissionResult& result = compared.result;
        if (result.status == Status::kSkipped) {
            noteSkipped(result);
            ++skipped;
            return;
        }
        if (compared.misfit) {
            complain("not compared: " + decodedPath(result.path) + " (earlier year): " + result.reason);
            ++misfits;
            return;
        }
        if (result.status == Status::kUnreadable) {
            complain("cannot compare " + decodedPath(result.path) + ": " + result.reason);
            ++unreadable;
            return;
        }
        if (outOfMemory_ || tooMany_ || !compared.evidence) return;
        if (evidence.size() == kMostInCohort) {
            tooMany_ = true;
            return;
        }
        try {
            SubmissionEvidence kept = keptIn(std::move(*compared.evidence), &keptMemory_);
            evidenceBytes_ += kept.bytes();
            counts.add(kept);
            if (bytes() > budget_) {
                outOfMemory_ = true;
                return;
            }
            evidence.push_back(std::move(kept));
        } catch (const std::bad_alloc&) {
            outOfMemory_ = true;  // the system's memory, before the budget's
        }
    }

    // Whether the cohort gathered can be compared; says why not on standard
    // error, and warns of a cohort too small to tell rarity in.
    bool comparable() const {
        if (outOfMemory_) {
            complain("the evidence of " + counted(evidence.size() + 1, "submission", "submissions") +
                     " does not fit in the memory given: give more with --memory");
            return false;
        }
        if (tooMany_) {
            complain("more than " + countText(kMostInCohort) + " submissions: compare them in parts");
            return false;
        }
        if (evidence.empty()) {
            complain(skipped > 0 || unreadable > 0 ? "no submission found that could be compared"
                                                   : "no submission found");
            return false;
        }
        if (evidence.size() < 3)
            complain("only " + counted(evidence.size(), "submission", "submissions") +
                     ": rarity cannot be told in so small a cohort, every shared line looks rare");
        return true;
    }

    // What the evidence and its counts hold.
    uint64_t bytes() const { return evidenceBytes_ + counts.bytes(); }

private:
    LargeBlocks keptMemory_;  ///< the cohort's code, fingerprints and keys: declared first, to go last

public:
    std::vector<SubmissionEvidence> evidence;
    SharerCounts counts;  ///< counted as the evidence comes, while the jobs go on
    size_t skipped = 0;
    size_t unreadable = 0;
    size_t misfits = 0;  ///< earlier years' submissions that do not fit the template

private:
    const uint64_t budget_;
    uint64_t evidenceBytes_ = 0;
    bool outOfMemory_ = false;
    bool tooMany_ = false;
};

// Writes every report of the run and puts them in place. Returns the
// step's status: 0, or 2 where a report was lost.
int writeReports(const SimilarRun& run, const Cohort& cohort, BatchRun* start) {
    ReportStream terminal(stdout);
    if (!start->reports.standardOutputTaken()) writeSimilarTable(run, &terminal);
    if (start->json != nullptr) writeSimilarJson(run, start->json);
    if (start->csv != nullptr) writeSimilarCsv(run, start->csv);
    bool written = true;
    std::string error;
    if (start->reports.folder() != nullptr && !writeSimilarHtml(run, start->reports.folder(), &error)) {
        complain(error);
        written = false;
    }
    std::string summary = similarSummary(run);
    if (cohort.skipped > 0) summary += "; " + counted(cohort.skipped, "file", "files") + " skipped";
    if (cohort.unreadable > 0)
        summary += "; " + counted(cohort.unreadable, "file", "files") + " could not be compared";
    if (cohort.misfits > 0)
        summary += "; " + counted(cohort.misfits, "earlier year's file", "earlier years' files") +
                   " not compared (not fitting the template)";
    const std::string notice = smallCohortNotice(run.cohort->size());
    if (!notice.empty()) summary += "\nnotice: " + notice;
    return finishBatch(summary + "\n", written, terminal, start);
}

}  // namespace

int runSimilarCommand(const SimilarCommandOptions& givenOptions) {
    SimilarCommandOptions options = givenOptions;
    options.batch.readOnly = options.past;
    // Each submission is read once: as a current one, or as one earlier
    // year's.
    for (size_t p = 0; p < options.past.size(); ++p) {
        const std::string& folder = options.past[p];
        for (const std::string& path : options.batch.paths)
            if (pathsOverlap(folder, path)) {
                complain("--past " + decodedPath(folder) + " and the path " + decodedPath(path) +
                         " overlap: an earlier year's submissions are given apart from the current ones");
                return kRunFailed;
            }
        for (size_t q = 0; q < p; ++q)
            if (pathsOverlap(folder, options.past[q])) {
                complain("--past " + decodedPath(folder) + " and --past " + decodedPath(options.past[q]) +
                         " overlap: give each earlier year's folder once");
                return kRunFailed;
            }
    }
    // Read before anything is written: a file that cannot be read stops
    // the run with no report made.
    std::vector<PairDecision> decisions;
    if (!options.decisions.empty() && !loadPairDecisions(options.decisions, &decisions)) return kRunFailed;
    BatchRun start;
    if (!startBatch(options.batch, &start)) return kRunFailed;
    AuditTemplate auditTemplate = auditTemplateOf(&start.check);
    auditTemplate.keepCode = true;
    const MemoryPlan plan = planMemory(start.memory, templateFootprint(start.check), options.batch.jobs);
    Cohort cohort(plan.budget);
    int status = kAllWell;
    // Reads the submissions at paths into the cohort, after those before.
    auto gather = [&](const std::vector<std::string>& paths, bool past) {
        SubmissionWalk walk(paths, start.rules);
        auditAll<Compared>(
            [&](FoundFile* file) { return walk.next(file); }, auditTemplate, plan.jobs, plan.budget,
            [&](Compared&& compared) { cohort.take(std::move(compared)); },
            // The fingerprints are made by the jobs, all at once.
            [past] { return std::unique_ptr<ResultPreparer<Compared>>(new EvidencePreparer(past)); });
        status = worseStatus(status, reportSearchProblems(walk));
    };
    gather(options.batch.paths, false);
    // Earlier years' submissions come last, each folder's together.
    const size_t current = cohort.evidence.size();
    std::vector<uint32_t> pastStarts;
    for (const std::string& folder : options.past) {
        pastStarts.push_back(static_cast<uint32_t>(cohort.evidence.size()));
        gather({folder}, true);
    }
    if (!cohort.comparable()) {
        start.reports.discard();
        return kRunFailed;
    }
    if (current == 0) {
        complain("no current submission found: an earlier year's are compared with current ones only");
        start.reports.discard();
        return kRunFailed;
    }

    SimilarOptions similarOptions;
    similarOptions.minScore = options.minScore;
    similarOptions.top = options.top;
    similarOptions.jobs = plan.jobs;
    if (!options.past.empty()) similarOptions.firstPast = static_cast<uint32_t>(current);
    // The index, the scoring and the pairs' details: within what the
    // evidence and its counts left of the budget.
    similarOptions.memory = std::max<uint64_t>(plan.budget > cohort.bytes() ? plan.budget - cohort.bytes() : 0, 1);
    std::optional<DecidedPairs> decided;
    if (!options.decisions.empty()) {
        decided.emplace(matchDecisions(std::move(decisions), cohort.evidence));
        similarOptions.setApart = pairsSetApart(*decided);
    }
    Similarity similarity = findSimilar(&cohort.evidence, cohort.counts, similarOptions);
    if (similarity.outOfMemory) {
        complain("the index of " + counted(cohort.evidence.size(), "submission", "submissions") +
                 " does not fit in the memory given: give more with --memory");
        start.reports.discard();
        return kRunFailed;
    }
    SimilarRun run{options.batch.templatePath, markedPlaces(start.check), &cohort.evidence, &similarity,
                   similarOptions, now(), options.batch.version,
                   groupNumbers(cohort.evidence.size(), similarity.groups), decided ? &*decided : nullptr,
                   similarOptions.firstPast, options.past, pastStarts, std::string(), nullptr};
    for (const std::string& argument : options.arguments)
        run.command += (run.command.empty() ? "" : " ") + readablePath(argument);
    const FragmentHolders holders(cohort.evidence, similarity);
    run.holders = &holders;
    status = worseStatus(status, writeReports(run, cohort, &start));
    // A file that could not be read is in no pair: the run did not compare
    // all it was asked to.
    status = worseStatus(status, cohort.unreadable > 0 ? kRunFailed : kAllWell);
    return worseStatus(status, similarity.pairsOverMinimum == 0 ? kAllWell : kNeedsALook);
}
