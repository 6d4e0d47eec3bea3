#include "audit/batch.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Results between the workers and the delivering thread: a ring of slots,
// one per path in flight.
class ResultRing {
public:
    ResultRing(size_t count, size_t window) : count_(count), slots_(window) {}

    // The next path to audit, once its slot is free; false when all are taken.
    bool take(size_t* index) {
        std::unique_lock<std::mutex> lock(mutex_);
        slotFree_.wait(lock, [&] { return next_ == count_ || next_ < delivered_ + slots_.size(); });
        if (next_ == count_) return false;
        *index = next_++;
        return true;
    }

    void put(size_t index, SubmissionResult&& result) {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_[index % slots_.size()] = std::move(result);
        resultReady_.notify_all();
    }

    // Waits up to a while for the next result in order.
    std::optional<SubmissionResult> next(std::chrono::milliseconds patience) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<SubmissionResult>& slot = slots_[delivered_ % slots_.size()];
        if (!resultReady_.wait_for(lock, patience, [&] { return slot.has_value(); }))
            return std::nullopt;
        std::optional<SubmissionResult> result = std::move(slot);
        slot.reset();
        ++delivered_;
        slotFree_.notify_all();
        return result;
    }

    size_t delivered() {
        std::lock_guard<std::mutex> lock(mutex_);
        return delivered_;
    }

private:
    const size_t count_;
    std::vector<std::optional<SubmissionResult>> slots_;
    size_t next_ = 0;
    size_t delivered_ = 0;
    std::mutex mutex_;
    std::condition_variable slotFree_;
    std::condition_variable resultReady_;
};

}  // namespace

void auditAll(const std::vector<std::string>& paths, const AuditTemplate& auditTemplate,
              int jobs, uint64_t budgetPerJob,
              const std::function<void(SubmissionResult&&)>& deliver,
              const std::function<void(size_t delivered)>& waiting) {
    if (jobs < 1) jobs = 1;
    ResultRing ring(paths.size(), 4 * static_cast<size_t>(jobs));
    std::vector<std::thread> workers;
    for (int job = 0; job < jobs; ++job) {
        workers.emplace_back([&] {
            auto buffers = std::make_unique<PassBuffers>();
            size_t index;
            while (ring.take(&index))
                ring.put(index, auditSubmission(paths[index], auditTemplate, budgetPerJob,
                                                buffers.get()));
        });
    }
    for (size_t delivered = 0; delivered < paths.size();) {
        std::optional<SubmissionResult> result = ring.next(std::chrono::milliseconds(200));
        if (!result) {
            waiting(delivered);
            continue;
        }
        deliver(std::move(*result));
        ++delivered;
    }
    for (std::thread& worker : workers) worker.join();
}
