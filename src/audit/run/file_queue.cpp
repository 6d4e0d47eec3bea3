#include "audit/run/file_queue.h"

void FileQueue::fill(const std::function<bool(FoundFile*)>& nextFile) {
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

void FileQueue::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    roomFree_.notify_all();
    fileReady_.notify_all();
}

bool FileQueue::pop(FoundFile* file) {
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
