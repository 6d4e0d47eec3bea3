// Reading a whole file, within a budget, on every platform.
#include "platform/whole_file.h"

#include <cerrno>

namespace {

constexpr size_t kFirstCapacity = 65536;

}  // namespace

WholeFile::~WholeFile() {
    release();
}

WholeFile::Outcome WholeFile::read(const char* path, uint64_t budget) {
    size_ = 0;
    RawFile file;
    uint64_t size = 0;
    if (!openRawFile(path, &file, &size)) return kCannotOpen;
    // One byte more than the size shows at once whether the file grew.
    uint64_t wanted = size > 0 ? size + 1 : kFirstCapacity;
    if (wanted > capacity_ && capacity_ > 0 && wanted <= budget + 1 && wanted <= SIZE_MAX / 2)
        reserve(static_cast<size_t>(wanted));  // at once rather than doubling up to it
    Outcome outcome = kRead;
    for (;;) {
        if (size_ == capacity_) {
            if (size_ >= budget) {
                outcome = kTooLarge;
                break;
            }
            uint64_t capacity = wanted > capacity_ ? wanted : 2 * static_cast<uint64_t>(capacity_);
            if (capacity > budget + 1) capacity = budget + 1;
            if (capacity > SIZE_MAX / 2 || !reserve(static_cast<size_t>(capacity))) {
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
