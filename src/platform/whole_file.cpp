// Reading a whole file, within a budget, on every platform.
#include "platform/whole_file.h"

#include <cerrno>

namespace {

constexpr size_t kFirstCapacity = 65536;

}  // namespace

WholeFile::~WholeFile() {
    release();
}

void WholeFile::release() {
    if (data_ != nullptr) unmap();
    if (gate_ != nullptr && capacity_ > 0) gate_->give(gate_->context, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

bool WholeFile::grow(size_t capacity) {
    const size_t old = capacity_;
    // Where growing copies, the old memory and the new are held at once.
    const uint64_t asked = kGrowthCopies || data_ == nullptr ? capacity : capacity - old;
    if (gate_ != nullptr && !gate_->take(gate_->context, asked)) return false;
    if (!reserve(capacity)) {
        if (gate_ != nullptr) gate_->give(gate_->context, asked);
        return false;
    }
    if (gate_ != nullptr && kGrowthCopies && old > 0) gate_->give(gate_->context, old);
    return true;
}

WholeFile::Outcome WholeFile::read(const char* path, uint64_t budget, const SeenFile* seen) {
    size_ = 0;
    RawFile file;
    uint64_t size = 0;
    if (!openRawFile(path, &file, &size, seen, &changed_))
        return changed_ != SeenFileChange::kNone ? kChanged : kCannotOpen;
    if (size > budget) {
        // Its size is known: nothing of it need be read to refuse it.
        closeRawFile(&file);
        return kTooLarge;
    }
    // One byte more than the size shows at once whether the file grew.
    uint64_t wanted = size > 0 ? size + 1 : kFirstCapacity;
    if (wanted > capacity_ && capacity_ > 0 && wanted <= budget + 1 && wanted <= SIZE_MAX / 2)
        grow(static_cast<size_t>(wanted));  // at once rather than doubling up to it
    Outcome outcome = kRead;
    for (;;) {
        if (size_ == capacity_) {
            if (size_ >= budget) {
                outcome = kTooLarge;
                break;
            }
            uint64_t capacity = wanted > capacity_ ? wanted : 2 * static_cast<uint64_t>(capacity_);
            if (capacity > budget + 1) capacity = budget + 1;
            // Where growing copies, the old and the new must fit together.
            if (kGrowthCopies && capacity_ > 0 && capacity + capacity_ > budget + 1)
                capacity = budget + 1 > capacity_ ? budget + 1 - capacity_ : 0;
            if (capacity <= capacity_ || capacity > SIZE_MAX / 2 ||
                !grow(static_cast<size_t>(capacity))) {
                outcome = kTooLarge;
                break;
            }
        }
        long count = readRawFile(&file, data_ + size_, capacity_ - size_);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            outcome = kCannotOpen;
            break;
        }
        if (count == 0) break;
        size_ += static_cast<size_t>(count);
    }
    int error = errno;
    closeRawFile(&file);
    if (size_ > budget) outcome = kTooLarge;
    if (outcome != kRead) size_ = 0;
    errno = error;  // for the caller's message
    return outcome;
}
