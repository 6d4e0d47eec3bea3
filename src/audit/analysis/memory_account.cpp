/*
 * A job's byte account behind one mutex: take adds to used_ within the budget or waits for held
 * result bytes to leave, hold marks taken bytes as held, and releaseHeld frees them and wakes
 * every waiter.
 */
#include "audit/analysis/memory_account.h"

#include <cassert>

bool MemoryAccount::take(uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // bytes <= budget_ is tested first so that budget_ - bytes cannot wrap below zero.
        if (bytes <= budget_ && used_ <= budget_ - bytes) {
            used_ += bytes;
            return true;
        }
        // What waits to be written leaves: the bytes may fit then.
        if (held_ == 0 || bytes > budget_ - (used_ - held_)) return false;
        released_.wait(lock);
    }
}

void MemoryAccount::give(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    assert(bytes <= used_ - held_);
    used_ -= bytes;
}

void MemoryAccount::hold(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    assert(bytes <= used_ - held_);
    held_ += bytes;
}

void MemoryAccount::releaseHeld(uint64_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        assert(bytes <= held_);
        held_ -= bytes;
        used_ -= bytes;
    }
    released_.notify_all();
}

uint64_t MemoryAccount::used() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return used_;
}
