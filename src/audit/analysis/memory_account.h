// What one job may hold, within a budget: the submission it audits (its
// bytes, its tables, its report) and its results that wait to be written.
// Every allocation that grows with a submission is taken from an account
// before it is made, so that a submission too large for the budget is
// refused instead of exhausting the machine.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class MemoryAccount {
public:
    explicit MemoryAccount(uint64_t budget) : budget_(budget) {}
    MemoryAccount(const MemoryAccount&) = delete;
    MemoryAccount& operator=(const MemoryAccount&) = delete;

    // Takes bytes. Where they do not fit while this job's finished results
    // wait to be written, waits for those to be written (or dropped) first;
    // returns false, taking nothing, where they do not fit even then.
    bool take(uint64_t bytes);
    void give(uint64_t bytes);

    // Bytes taken for a result stay taken while it waits, marked as held;
    // released, on any thread, once it is written or dropped.
    void hold(uint64_t bytes);
    void releaseHeld(uint64_t bytes);

    uint64_t budget() const { return budget_; }
    uint64_t used() const;

private:
    const uint64_t budget_;
    uint64_t used_ = 0;  ///< held results included
    uint64_t held_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
};

// The bytes one piece of work takes from an account, given back together
// when it ends, but for those it hands on with keep().
class MemoryCharge {
public:
    explicit MemoryCharge(MemoryAccount* account) : account_(account) {}
    ~MemoryCharge() { account_->give(taken_); }
    MemoryCharge(const MemoryCharge&) = delete;
    MemoryCharge& operator=(const MemoryCharge&) = delete;

    // Takes bytes, or notes that they did not fit (see failed()).
    bool take(uint64_t bytes) {
        if (failed_ || !account_->take(bytes)) {
            failed_ = true;
            return false;
        }
        taken_ += bytes;
        return true;
    }
    bool failed() const { return failed_; }
    uint64_t taken() const { return taken_; }

    // Hands everything taken so far on to the caller, who gives it back.
    uint64_t keep() {
        uint64_t kept = taken_;
        taken_ = 0;
        return kept;
    }

private:
    MemoryAccount* account_;
    uint64_t taken_ = 0;
    bool failed_ = false;
};
