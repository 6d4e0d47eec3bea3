// Auditing many submissions on several threads, their results handed on
// in the order in which their files come, within a memory budget.
#pragma once

#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audit/analysis/memory_account.h"
#include "audit/analysis/submission_audit.h"
#include "audit/run/file_queue.h"
#include "audit/run/submission_finder.h"

// What a job makes of each result it audits, a T, on the job's own
// thread before it waits to be delivered, with whatever it keeps from one
// result to the next (working memory of its own, never shared with another
// job's): work that needs no order is done there, by all jobs at once.
template <typename T>
class ResultPreparer {
public:
    virtual ~ResultPreparer() = default;
    // Makes the item delivered for result (a skipped or unreadable file's
    // too). What the preparer keeps between results is taken from account,
    // the job's, and given back to it (the account outlives the preparer).
    virtual T prepare(SubmissionResult&& result, MemoryAccount* account) = 0;
};

// Audits every file that nextFile gives (until it returns false) on `jobs`
// threads and returns when all are done; a file found to be skipped gets
// a result that says so. nextFile is called on a thread of its own, ahead
// of the audits; deliver is called on one thread at a time, which gets
// each item in the order of the files as soon as it and those before it
// are done. Only a few items wait at any time, whatever the number of
// files.
//
// Memory: each job holds at most budget / jobs bytes for the file it
// audits and its items waiting to be delivered. A file that does not fit
// its job's share is audited again, alone, with the whole budget, once the
// files before it are delivered (later items made meanwhile are made
// again): whether a file fits never depends on the number of jobs, and so
// neither do the results.
//
// Each job makes a preparer of its own with makePreparer, on its own
// thread, and destroys it there before the thread ends; the preparer makes
// the item of each result the job audits.
template <typename T>
void auditAll(const std::function<bool(FoundFile*)>& nextFile, const AuditTemplate& auditTemplate,
              int jobs, uint64_t budget, const std::function<void(T&&)>& deliver,
              const std::function<std::unique_ptr<ResultPreparer<T>>()>& makePreparer);

// The same with the results themselves delivered.
void auditAll(const std::function<bool(FoundFile*)>& nextFile, const AuditTemplate& auditTemplate,
              int jobs, uint64_t budget, const std::function<void(SubmissionResult&&)>& deliver);

// ---------------------------------------------------------------------------
// How the batch works, for auditAll's template alone.

namespace batch_detail {

// What one job audits with: its account, the gate its file memory goes
// through, and the workspace it audits in, all its own, kept from one file
// to the next and destroyed on the job's thread (the account last).
struct JobMemory {
    explicit JobMemory(uint64_t budget);
    ~JobMemory();
    JobMemory(const JobMemory&) = delete;
    JobMemory& operator=(const JobMemory&) = delete;

    MemoryAccount account;
    MemoryGate gate;
    std::unique_ptr<AuditWorkspace> workspace;
};

// A job's audit of a file found: a skipped file's result says why;
// memory that runs out makes it too large.
AuditedSubmission auditFound(const FoundFile& found, const AuditTemplate& auditTemplate,
                             JobMemory* job);

// A job: its memory, and its preparer, destroyed first.
template <typename T>
struct Job {
    Job(uint64_t budget, const std::function<std::unique_ptr<ResultPreparer<T>>()>& makePreparer)
        : memory(budget), preparer(makePreparer()) {}

    JobMemory memory;
    std::unique_ptr<ResultPreparer<T>> preparer;
};

// A file's item on its way to delivery: empty while the file waits to be
// audited alone.
template <typename T>
struct Prepared {
    std::optional<T> item;
    uint64_t heldBytes = 0;  ///< taken from the auditing job's account for what the result holds
    bool deferred = false;   ///< too large for a job's share: to be audited alone
};

// What becomes of a file in flight: an entry of the ring.
template <typename T>
struct RingEntry {
    enum State {
        kEmpty,     ///< no file, or delivered
        kWorking,   ///< a job audits it
        kDone,      ///< its item waits to be delivered
        kDeferred,  ///< too large for a job's share: to be audited alone
        kRedo,      ///< its item was dropped to make room: to be audited again
    };
    State state = kEmpty;
    FoundFile file;
    Prepared<T> prepared;
    MemoryAccount* account = nullptr;  ///< whose bytes the item holds
};

// Releases an item's held bytes from its account when it goes out of
// scope (no account: nothing to release).
struct HeldRelease {
    MemoryAccount* account;
    uint64_t bytes;
    HeldRelease(const HeldRelease&) = delete;
    HeldRelease& operator=(const HeldRelease&) = delete;
    ~HeldRelease() {
        if (account != nullptr) account->releaseHeld(bytes);
    }
};

// Items between the workers: a ring of entries, one per file in flight.
// Files are taken from the queue under the ring's lock, so that they get
// their numbers in their order. Whichever worker puts the item that is
// next in order delivers it, and those after it that are ready: no thread
// waits for another's item, and none is woken for it. A deferred file,
// when its turn comes, is audited by the deliverer alone: the ring stops
// handing out files, drops the items that wait after it (to be made
// again), and waits until no job is busy.
template <typename T>
class ResultRing {
public:
    using Entry = RingEntry<T>;

    ResultRing(FileQueue* files, const std::function<void(T&&)>& deliver,
               const std::function<Prepared<T>(const FoundFile&)>& auditWithWholeBudget, size_t window)
        : files_(*files),
          deliver_(deliver),
          auditWithWholeBudget_(auditWithWholeBudget),
          entries_(window) {}

    // The next file to audit and its number: one to make again, else the
    // next one found, once its entry is free. False when there are no more
    // and every file was delivered.
    bool take(size_t* index, FoundFile* file) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (stopped_) return false;
            if (!alone_) {
                for (size_t i = delivered_; i < taken_; ++i) {
                    Entry& entry = at(i);
                    if (entry.state != Entry::kRedo) continue;
                    entry.state = Entry::kWorking;
                    ++working_;
                    *index = i;
                    *file = entry.file;
                    return true;
                }
                if (!exhausted_ && taken_ < delivered_ + entries_.size()) {
                    if (files_.pop(file)) {
                        *index = taken_++;
                        Entry& entry = at(*index);
                        entry.state = Entry::kWorking;
                        entry.file = *file;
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
    // delivered, and the items that wait are dropped, so that no job waits
    // for their memory.
    void stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        for (size_t i = delivered_; i < taken_; ++i)
            if (at(i).state == Entry::kDone || at(i).state == Entry::kDeferred)
                drop(at(i), at(i).prepared.heldBytes, at(i).account);
        changed_.notify_all();
    }

    void put(size_t index, Prepared<T>&& prepared, MemoryAccount* account) {
        std::unique_lock<std::mutex> lock(mutex_);
        Entry& entry = at(index);
        assert(entry.state == Entry::kWorking && working_ > 0);
        --working_;
        if (stopped_) {
            drop(entry, prepared.heldBytes, account);
            changed_.notify_all();
            return;
        }
        const bool deferred = prepared.deferred;
        if (alone_ && !deferred) {
            // Made while a file is audited alone: made again after it.
            drop(entry, prepared.heldBytes, account);
        } else {
            entry.state = deferred ? Entry::kDeferred : Entry::kDone;
            entry.prepared = std::move(prepared);
            entry.account = account;
        }
        changed_.notify_all();
        if (delivering_) return;  // that worker will come to this one
        delivering_ = true;
        try {
            deliverReady(&lock);
        } catch (...) {
            // A delivery that throws ends the run (the caller stops it):
            // no job may wait for this one to finish delivering.
            if (!lock.owns_lock()) lock.lock();
            delivering_ = false;
            changed_.notify_all();
            throw;
        }
        delivering_ = false;
        changed_.notify_all();
    }

    // Waits until no worker is delivering: an item being delivered holds
    // bytes of its job's account, which must outlive the delivery. Every
    // job calls this before its account goes.
    void waitForDeliveries() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !delivering_; });
    }

private:
    Entry& at(size_t index) { return entries_[index % entries_.size()]; }

    void drop(Entry& entry, uint64_t heldBytes, MemoryAccount* account) {
        if (account != nullptr) account->releaseHeld(heldBytes);
        entry.prepared = Prepared<T>();
        entry.account = nullptr;
        entry.state = Entry::kRedo;
    }

    // Delivers the items that are next in order, outside the lock.
    void deliverReady(std::unique_lock<std::mutex>* lock) {
        for (;;) {
            if (stopped_) return;
            Entry& entry = at(delivered_);
            if (entry.state == Entry::kDeferred) auditDeferredNow(lock, &entry);
            if (entry.state != Entry::kDone) break;
            Prepared<T> next = std::move(entry.prepared);
            entry.prepared = Prepared<T>();
            MemoryAccount* account = entry.account;
            entry.state = Entry::kEmpty;
            entry.account = nullptr;
            // Delivered outside the lock: the others go on auditing.
            lock->unlock();
            assert(next.item.has_value());
            {
                // The bytes are released even where the delivery throws: a
                // job may be waiting for them.
                HeldRelease release{account, next.heldBytes};
                deliver_(std::move(*next.item));
            }
            lock->lock();
            ++delivered_;
            changed_.notify_all();
        }
    }

    // The deferred file at entry, next in order: audited with the whole
    // budget once every later item is dropped and no job is busy.
    void auditDeferredNow(std::unique_lock<std::mutex>* lock, Entry* entry) {
        alone_ = true;
        for (size_t i = delivered_ + 1; i < taken_; ++i)
            if (at(i).state == Entry::kDone) drop(at(i), at(i).prepared.heldBytes, at(i).account);
        changed_.wait(*lock, [&] { return working_ == 0 || stopped_; });
        alone_ = false;
        if (stopped_) return;
        alone_ = true;
        FoundFile file = entry->file;
        lock->unlock();
        Prepared<T> prepared = auditWithWholeBudget_(file);
        lock->lock();
        entry->prepared = std::move(prepared);
        entry->account = nullptr;  // its account was the deliverer's own, now gone
        entry->state = Entry::kDone;
        alone_ = false;
        changed_.notify_all();
    }

    FileQueue& files_;
    const std::function<void(T&&)>& deliver_;
    const std::function<Prepared<T>(const FoundFile&)>& auditWithWholeBudget_;
    std::vector<Entry> entries_;
    size_t taken_ = 0;
    size_t delivered_ = 0;
    int working_ = 0;          ///< entries a job audits
    bool exhausted_ = false;   ///< no more files will be found
    bool delivering_ = false;  ///< a worker is delivering items
    bool alone_ = false;       ///< a deferred file is audited alone
    bool stopped_ = false;     ///< the run failed (stop)
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace batch_detail

template <typename T>
void auditAll(const std::function<bool(FoundFile*)>& nextFile, const AuditTemplate& auditTemplate,
              int jobs, uint64_t budget, const std::function<void(T&&)>& deliver,
              const std::function<std::unique_ptr<ResultPreparer<T>>()>& makePreparer) {
    using namespace batch_detail;
    if (jobs < 1) jobs = 1;
    const uint64_t share = budget / static_cast<uint64_t>(jobs);
    std::function<Prepared<T>(const FoundFile&)> auditWithWholeBudget = [&](const FoundFile& file) {
        auto job = std::make_unique<Job<T>>(budget, makePreparer);
        AuditedSubmission audited = auditFound(file, auditTemplate, &job->memory);
        Prepared<T> prepared;
        prepared.item.emplace(job->preparer->prepare(std::move(audited.result), &job->memory.account));
        return prepared;
    };
    // Room for a few items per job: workers seldom wait for the one
    // delivering, and what waits stays small whatever the batch.
    FileQueue files(1024);
    ResultRing<T> ring(&files, deliver, auditWithWholeBudget, 16 * static_cast<size_t>(jobs));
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
                // items that wait may hold its account's bytes.
                std::unique_ptr<Job<T>> job;
                try {
                    job = std::make_unique<Job<T>>(share, makePreparer);
                    size_t index;
                    FoundFile file;
                    while (ring.take(&index, &file)) {
                        AuditedSubmission audited = auditFound(file, auditTemplate, &job->memory);
                        Prepared<T> prepared;
                        prepared.heldBytes = audited.heldBytes;
                        // Too large for a share, it may fit the whole budget.
                        prepared.deferred = audited.tooLarge && share < budget;
                        if (!prepared.deferred)
                            prepared.item.emplace(
                                job->preparer->prepare(std::move(audited.result), &job->memory.account));
                        job->memory.account.hold(prepared.heldBytes);
                        ring.put(index, std::move(prepared), &job->memory.account);
                    }
                } catch (...) {
                    fail(std::current_exception());
                }
                // After a failure another worker may still be delivering an
                // item that holds this job's bytes: the job goes after it.
                ring.waitForDeliveries();
            });
        }
    } catch (...) {
        // A thread that cannot start: those started end, and so does the run.
        fail(std::current_exception());
    }
    for (std::thread& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}
