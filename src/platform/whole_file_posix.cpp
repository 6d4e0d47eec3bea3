// Whole files on POSIX systems. The memory comes from mmap with its pages
// made present at once (MAP_POPULATE where there is one): a file of
// megabytes then costs one call, not a page fault per 4 KiB.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/whole_file.h"

namespace {

#ifdef MAP_POPULATE
constexpr int kPopulate = MAP_POPULATE;
#else
constexpr int kPopulate = 0;
#endif

constexpr size_t kFirstCapacity = 65536;

// Opens path for reading, but no directory; see text_file_posix.cpp.
int openForReading(const char* path, struct stat* status) {
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return -1;
    if (fstat(descriptor, status) != 0 || S_ISDIR(status->st_mode)) {
        close(descriptor);
        return -1;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

}  // namespace

WholeFile::~WholeFile() {
    release();
}

void WholeFile::release() {
    if (data_ != nullptr) munmap(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

bool WholeFile::reserve(size_t capacity) {
    void* memory = mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | kPopulate, -1, 0);
    if (memory == MAP_FAILED) return false;
    char* bytes = static_cast<char*>(memory);
    if (data_ != nullptr) {
        memcpy(bytes, data_, size_);
        munmap(data_, capacity_);
    }
    data_ = bytes;
    capacity_ = capacity;
    return true;
}

WholeFile::Outcome WholeFile::read(const char* path, uint64_t budget) {
    release();
    struct stat status;
    int descriptor = openForReading(path, &status);
    if (descriptor < 0) return kCannotOpen;
    // One byte more than the size shows at once whether the file grew.
    uint64_t wanted = S_ISREG(status.st_mode) && status.st_size > 0
                          ? static_cast<uint64_t>(status.st_size) + 1
                          : kFirstCapacity;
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
        ssize_t count = ::read(descriptor, data_ + size_, capacity_ - size_);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            outcome = kCannotOpen;
            break;
        }
        if (count == 0) break;
        size_ += static_cast<size_t>(count);
    }
    close(descriptor);
    if (size_ > budget) outcome = kTooLarge;
    if (outcome != kRead) release();
    return outcome;
}
