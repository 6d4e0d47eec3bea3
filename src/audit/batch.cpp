#include "audit/batch.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Paths found ahead by a thread of their own, so that searching folders
// goes on while submissions are audited; a bounded number wait.
class PathQueue {
public:
    explicit PathQueue(size_t capacity) : capacity_(capacity) {}

    // Takes every file from nextFile, waiting whenever the queue is full.
    void fill(const std::function<bool(FoundFile*)>& nextFile) {
        FoundFile path;
        for (;;) {
            bool more = nextFile(&path);
            std::unique_lock<std::mutex> lock(mutex_);
            if (!more) {
                finished_ = true;
                pathReady_.notify_all();
                return;
            }
            fillerWaiting_ = true;
            roomFree_.wait(lock, [&] { return paths_.size() < capacity_; });
            fillerWaiting_ = false;
            paths_.push_back(std::move(path));
            // A wake-up costs a switch of threads: none where nobody waits.
            if (takersWaiting_ > 0) pathReady_.notify_one();
        }
    }

    // The next file, in the order found; false when there are no more.
    bool pop(FoundFile* path) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++takersWaiting_;
        pathReady_.wait(lock, [&] { return !paths_.empty() || finished_; });
        --takersWaiting_;
        if (paths_.empty()) return false;
        *path = std::move(paths_.front());
        paths_.pop_front();
        // The filler is woken when there is room for many, not for each.
        if (fillerWaiting_ && paths_.size() < capacity_ / 2) roomFree_.notify_one();
        return true;
    }

private:
    const size_t capacity_;
    std::deque<FoundFile> paths_;
    bool finished_ = false;
    bool fillerWaiting_ = false;  ///< for room in the queue
    int takersWaiting_ = 0;       ///< for a path
    std::mutex mutex_;
    std::condition_variable roomFree_;
    std::condition_variable pathReady_;
};

// Results between the workers: a ring of slots, one per path in flight.
// The paths are taken from the queue under the ring's lock, so that they
// get their numbers in their order. Whichever worker puts the result
// that is next in order delivers it, and those after it that are ready:
// no thread waits for another's result, and none is woken for it.
class ResultRing {
public:
    ResultRing(PathQueue* paths, const std::function<void(SubmissionResult&&)>& deliver,
               size_t window)
        : paths_(*paths), deliver_(deliver), slots_(window) {}

    // The next path to audit and its number, once its slot is free; false
    // when there are no more.
    bool take(size_t* index, FoundFile* path) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++workersWaiting_;
        slotFree_.wait(lock, [&] { return exhausted_ || taken_ < delivered_ + slots_.size(); });
        --workersWaiting_;
        if (exhausted_ || !paths_.pop(path)) {
            exhausted_ = true;
            return false;
        }
        *index = taken_++;
        return true;
    }

    void put(size_t index, SubmissionResult&& result) {
        std::unique_lock<std::mutex> lock(mutex_);
        slots_[index % slots_.size()] = std::move(result);
        if (delivering_) return;  // that worker will come to this one
        delivering_ = true;
        for (;;) {
            std::optional<SubmissionResult>& slot = slots_[delivered_ % slots_.size()];
            if (!slot.has_value()) break;
            SubmissionResult next = std::move(*slot);
            slot.reset();
            // Delivered outside the lock: the others go on auditing.
            lock.unlock();
            deliver_(std::move(next));
            lock.lock();
            ++delivered_;
            if (workersWaiting_ > 0) slotFree_.notify_all();
        }
        delivering_ = false;
    }

private:
    PathQueue& paths_;
    const std::function<void(SubmissionResult&&)>& deliver_;
    std::vector<std::optional<SubmissionResult>> slots_;
    size_t taken_ = 0;
    size_t delivered_ = 0;
    bool exhausted_ = false;
    bool delivering_ = false;  ///< a worker is delivering results
    int workersWaiting_ = 0;   ///< for a free slot
    std::mutex mutex_;
    std::condition_variable slotFree_;
};

// What a worker does for a file: its audit, which throws nothing past here.
SubmissionResult audited(const FoundFile& found, const AuditTemplate& auditTemplate,
                         uint64_t budget, AuditBuffers* buffers) {
    const std::string& path = found.path;
    if (!found.skipReason.empty()) {
        SubmissionResult result;
        result.path = path;
        result.status = Status::kSkipped;
        result.reason = found.skipReason;
        return result;
    }
    try {
        return auditSubmission(path, auditTemplate, budget, buffers);
    } catch (...) {
        SubmissionResult result;
        result.path = path;
        result.status = Status::kUnreadable;
        result.reason = "too large: memory ran out";
        return result;
    }
}

}  // namespace

void auditAll(const std::function<bool(FoundFile*)>& nextFile,
              const AuditTemplate& auditTemplate, int jobs, uint64_t budgetPerJob,
              const std::function<void(SubmissionResult&&)>& deliver) {
    if (jobs < 1) jobs = 1;
    // Room for a few results per job: workers seldom wait for the one
    // delivering, and what waits stays small whatever the batch.
    PathQueue paths(1024);
    ResultRing ring(&paths, deliver, 16 * static_cast<size_t>(jobs));
    std::thread finder([&] { paths.fill(nextFile); });
    std::vector<std::thread> workers;
    for (int job = 0; job < jobs; ++job) {
        workers.emplace_back([&] {
            auto buffers = std::make_unique<AuditBuffers>();
            size_t index;
            FoundFile path;
            while (ring.take(&index, &path))
                ring.put(index, audited(path, auditTemplate, budgetPerJob, buffers.get()));
        });
    }
    for (std::thread& worker : workers) worker.join();
    finder.join();
}
