// Files found ahead, for the batch: the walk goes on in a thread of its
// own while submissions are audited.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "audit/run/submission_finder.h"

// Files found ahead by a thread of their own, so that searching folders
// goes on while submissions are audited; a bounded number wait.
class FileQueue {
public:
    explicit FileQueue(size_t capacity) : capacity_(capacity) {}

    // Takes every file from nextFile, waiting whenever the queue is full.
    void fill(const std::function<bool(FoundFile*)>& nextFile);

    // Ends the search: fill returns, pop finds nothing more.
    void stop();

    // The next file, in the order found; false when there are no more.
    bool pop(FoundFile* file);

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
