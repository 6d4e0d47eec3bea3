#include "audit/run/batch.h"

#include <cassert>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// Files found ahead by a thread of their own, so that searching folders
// goes on while submissions are audited; a bounded number wait.
class FileQueue {
public:
    explicit FileQueue(size_t capacity) : capacity_(capacity) {}

    // Takes every file from nextFile, waiting whenever the queue is full.
    void fill(const std::function<bool(FoundFile*)>& nextFile) {
        FoundFile file;
        for (;;) {
            bool more = nextFile(&file);
            std::unique_lock<std::mutex> lock(mutex_);
            if (!more) {
                finished_ = true;
                fileReady_.notify_all();
                return;
            }
            fillerWaiting_ = true;
            roomFree_.wait(lock, [&] { return files_.size() < capacity_ || stopped_; });
            fillerWaiting_ = false;
            if (stopped_) return;
            files_.push_back(std::move(file));
            // A wake-up costs a switch of threads: none where nobody waits.
            if (takersWaiting_ > 0) fileReady_.notify_one();
        }
    }

    // Ends the search: fill returns, pop finds nothing more.
    void stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        roomFree_.notify_all();
        fileReady_.notify_all();
    }

    // The next file, in the order found; false when there are no more.
    bool pop(FoundFile* file) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++takersWaiting_;
        fileReady_.wait(lock, [&] { return !files_.empty() || finished_ || stopped_; });
        --takersWaiting_;
        if (files_.empty() || stopped_) return false;
        *file = std::move(files_.front());
        files_.pop_front();
        // The filler is woken when there is room for many, not for each.
        if (fillerWaiting_ && files_.size() < capacity_ / 2) roomFree_.notify_one();
        return true;
    }

private:
    const size_t capacity_;
    std::deque<FoundFile> files_;
    bool finished_ = false;
    bool stopped_ = false;        ///< the run failed: nothing more is searched or taken
    bool fillerWaiting_ = false;  ///< for room in the queue
    int takersWaiting_ = 0;       ///< for a file
    std::mutex mutex_;
    std::condition_variable roomFree_;
    std::condition_variable fileReady_;
};

// What becomes of a file in flight.
struct Slot {
    enum State {
        kEmpty,     ///< no file, or delivered
        kWorking,   ///< a job audits it
        kDone,      ///< its result waits to be delivered
        kDeferred,  ///< too large for a job's share: to be audited alone
        kRedo,      ///< its result was dropped to make room: to be audited again
    };
    State state = kEmpty;
    FoundFile file;
    SubmissionResult result;
    MemoryAccount* account = nullptr;  ///< whose bytes the result holds
};

// Results between the workers: a ring of slots, one per file in flight.
// Files are taken from the queue under the ring's lock, so that they get
// their numbers in their order. Whichever worker puts the result that is
// next in order delivers it, and those after it that are ready: no thread
// waits for another's result, and none is woken for it. A deferred file,
// when its turn comes, is audited by the deliverer alone: the ring stops
// handing out files, drops the results that wait after it (to be made
// again), and waits until no job is busy.
class ResultRing {
public:
    ResultRing(FileQueue* files, const std::function<void(SubmissionResult&&)>& deliver,
               const std::function<SubmissionResult(const FoundFile&)>& auditAlone,
               size_t window)
        : files_(*files), deliver_(deliver), auditAlone_(auditAlone), slots_(window) {}

    // The next file to audit and its number: one to make again, else the
    // next one found, once its slot is free. False when there are no more
    // and every file was delivered.
    bool take(size_t* index, FoundFile* file) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (stopped_) return false;
            if (!alone_) {
                for (size_t i = delivered_; i < taken_; ++i) {
                    Slot& slot = at(i);
                    if (slot.state != Slot::kRedo) continue;
                    slot.state = Slot::kWorking;
                    ++working_;
                    *index = i;
                    *file = slot.file;
                    return true;
                }
                if (!exhausted_ && taken_ < delivered_ + slots_.size()) {
                    if (files_.pop(file)) {
                        *index = taken_++;
                        Slot& slot = at(*index);
                        slot.state = Slot::kWorking;
                        slot.file = *file;
                        ++working_;
                        return true;
                    }
                    exhausted_ = true;
                }
                // Everything delivered: nothing can come back to be redone.
                if (exhausted_ && delivered_ == taken_) {
                    changed_.notify_all();
                    return false;
                }
            }
            changed_.wait(lock);
        }
    }

    // Ends the run after a failure: nothing more is handed out or
    // delivered, and the results that wait are dropped, so that no job
    // waits for their memory.
    void stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        for (size_t i = delivered_; i < taken_; ++i)
            if (at(i).state == Slot::kDone || at(i).state == Slot::kDeferred)
                drop(at(i), std::move(at(i).result), at(i).account);
        changed_.notify_all();
    }

    void put(size_t index, SubmissionResult&& result, MemoryAccount* account) {
        std::unique_lock<std::mutex> lock(mutex_);
        Slot& slot = at(index);
        assert(slot.state == Slot::kWorking && working_ > 0);
        --working_;
        if (stopped_) {
            drop(slot, std::move(result), account);
            changed_.notify_all();
            return;
        }
        const bool deferred = result.deferred;
        if (alone_ && !deferred) {
            // Made while a file is audited alone: made again after it.
            drop(slot, std::move(result), account);
        } else {
            slot.state = deferred ? Slot::kDeferred : Slot::kDone;
            slot.result = std::move(result);
            slot.account = account;
        }
        changed_.notify_all();
        if (delivering_) return;  // that worker will come to this one
        delivering_ = true;
        deliverReady(&lock);
        delivering_ = false;
        changed_.notify_all();
    }

private:
    Slot& at(size_t index) { return slots_[index % slots_.size()]; }

    void drop(Slot& slot, SubmissionResult&& result, MemoryAccount* account) {
        if (account != nullptr) account->releaseHeld(result.heldBytes);
        slot.result = SubmissionResult();
        slot.account = nullptr;
        slot.state = Slot::kRedo;
    }

    // Delivers the results that are next in order, outside the lock.
    void deliverReady(std::unique_lock<std::mutex>* lock) {
        for (;;) {
            if (stopped_) return;
            Slot& slot = at(delivered_);
            if (slot.state == Slot::kDeferred) auditAloneNow(lock, &slot);
            if (slot.state != Slot::kDone) break;
            SubmissionResult next = std::move(slot.result);
            MemoryAccount* account = slot.account;
            const uint64_t held = next.heldBytes;
            slot.state = Slot::kEmpty;
            slot.account = nullptr;
            // Delivered outside the lock: the others go on auditing.
            lock->unlock();
            deliver_(std::move(next));
            if (account != nullptr) account->releaseHeld(held);
            lock->lock();
            ++delivered_;
            changed_.notify_all();
        }
    }

    // The deferred file at slot, next in order: audited with the whole
    // budget once every later result is dropped and no job is busy.
    void auditAloneNow(std::unique_lock<std::mutex>* lock, Slot* slot) {
        alone_ = true;
        for (size_t i = delivered_ + 1; i < taken_; ++i)
            if (at(i).state == Slot::kDone) drop(at(i), std::move(at(i).result), at(i).account);
        changed_.wait(*lock, [&] { return working_ == 0 || stopped_; });
        alone_ = false;
        if (stopped_) return;
        alone_ = true;
        FoundFile file = slot->file;
        lock->unlock();
        SubmissionResult result = auditAlone_(file);
        lock->lock();
        slot->result = std::move(result);
        slot->account = nullptr;  // its account was the deliverer's own, now gone
        slot->state = Slot::kDone;
        alone_ = false;
        changed_.notify_all();
    }

    FileQueue& files_;
    const std::function<void(SubmissionResult&&)>& deliver_;
    const std::function<SubmissionResult(const FoundFile&)>& auditAlone_;
    std::vector<Slot> slots_;
    size_t taken_ = 0;
    size_t delivered_ = 0;
    int working_ = 0;          ///< slots a job audits
    bool exhausted_ = false;   ///< no more files will be found
    bool delivering_ = false;  ///< a worker is delivering results
    bool alone_ = false;       ///< a deferred file is audited alone
    bool stopped_ = false;     ///< the run failed (stop)
    std::mutex mutex_;
    std::condition_variable changed_;
};

// A skipped file's result: it is not audited.
SubmissionResult skippedResult(const FoundFile& found) {
    SubmissionResult result;
    result.path = found.path;
    result.status = Status::kSkipped;
    result.reason = found.skipReason;
    return result;
}

// The WholeFile gate onto an account.
MemoryGate gateOnto(MemoryAccount* account) {
    return {account, [](void* context, uint64_t bytes) { return static_cast<MemoryAccount*>(context)->take(bytes); },
            [](void* context, uint64_t bytes) { static_cast<MemoryAccount*>(context)->give(bytes); }};
}

// One job: its account, the gate its file memory goes through, the
// workspace it audits in and its preparer, all its own, kept from one file
// to the next and destroyed on the job's thread (preparer first, account
// last).
struct Job {
    Job(uint64_t budget, const std::function<std::unique_ptr<ResultPreparer>()>& makePreparer)
        : account(budget), gate(gateOnto(&account)), workspace(new AuditWorkspace) {
        workspace->file.setGate(&gate);
        if (makePreparer) preparer = makePreparer();
    }
    ~Job() {
        preparer.reset();
        workspace->file.trim(0);  // gives the file's memory back through the gate
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Prepares a result, where the job has a preparer.
    void prepare(SubmissionResult* result) {
        if (preparer) preparer->prepare(result, &account);
    }

    MemoryAccount account;
    MemoryGate gate;
    std::unique_ptr<AuditWorkspace> workspace;
    std::unique_ptr<ResultPreparer> preparer;
};

// What a job does for a file: its audit. Results that hold what they hold
// stay taken from the job's account until delivered.
SubmissionResult audited(const FoundFile& found, const AuditTemplate& auditTemplate, Job* job) {
    if (!found.skipReason.empty()) return skippedResult(found);
    try {
        return auditSubmission(found.path, found.seenChecked ? &found.seen : nullptr, auditTemplate,
                               &job->account, job->workspace.get());
    } catch (const std::bad_alloc&) {
        SubmissionResult result;
        result.path = found.path;
        result.status = Status::kUnreadable;
        result.reason = "too large: memory ran out";
        result.tooLarge = true;
        return result;
    }
}

}  // namespace

void auditAll(const std::function<bool(FoundFile*)>& nextFile,
              const AuditTemplate& auditTemplate, int jobs, uint64_t budget,
              const std::function<void(SubmissionResult&&)>& deliver,
              const std::function<std::unique_ptr<ResultPreparer>()>& makePreparer) {
    if (jobs < 1) jobs = 1;
    const uint64_t share = budget / static_cast<uint64_t>(jobs);
    std::function<SubmissionResult(const FoundFile&)> auditAlone = [&](const FoundFile& file) {
        auto job = std::make_unique<Job>(budget, makePreparer);
        SubmissionResult result = audited(file, auditTemplate, job.get());
        if (!result.tooLarge) job->prepare(&result);
        return result;
    };
    // Room for a few results per job: workers seldom wait for the one
    // delivering, and what waits stays small whatever the batch.
    FileQueue files(1024);
    ResultRing ring(&files, deliver, auditAlone, 16 * static_cast<size_t>(jobs));
    // The first failure of any thread (memory that cannot be had outside a
    // file's audit, a report that throws): the run stops, every thread
    // ends, and the failure is thrown again here.
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto fail = [&](std::exception_ptr error) {
        {
            std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = error;
        }
        ring.stop();
        files.stop();
    };
    std::vector<std::thread> threads;
    try {
        threads.reserve(static_cast<size_t>(jobs) + 1);
        threads.emplace_back([&] {
            try {
                files.fill(nextFile);
            } catch (...) {
                fail(std::current_exception());
            }
        });
        for (int n = 0; n < jobs; ++n) {
            threads.emplace_back([&] {
                // The job outlives a failure until the run is stopped: the
                // results that wait may hold its account's bytes.
                std::unique_ptr<Job> job;
                try {
                    job = std::make_unique<Job>(share, makePreparer);
                    size_t index;
                    FoundFile file;
                    while (ring.take(&index, &file)) {
                        SubmissionResult result = audited(file, auditTemplate, job.get());
                        // Too large for a share, it may fit the whole budget.
                        result.deferred = result.tooLarge && share < budget;
                        if (!result.deferred) job->prepare(&result);
                        job->account.hold(result.heldBytes);
                        ring.put(index, std::move(result), &job->account);
                    }
                } catch (...) {
                    fail(std::current_exception());
                }
            });
        }
    } catch (...) {
        // A thread that cannot start: those started end, and so does the run.
        fail(std::current_exception());
    }
    for (std::thread& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}
