// Whole files on POSIX systems. The memory comes from mmap with its pages
// made present at once (MAP_POPULATE where there is one): a file of
// megabytes then costs one call, not a page fault per 4 KiB.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/open_for_reading.h"
#include "platform/whole_file.h"

namespace {

#ifdef MAP_POPULATE
constexpr int kPopulate = MAP_POPULATE;
#else
constexpr int kPopulate = 0;
#endif

}  // namespace

#ifdef MREMAP_MAYMOVE
// The pages move to their new place: the old and the new are never both held.
const bool WholeFile::kGrowthCopies = false;
#else
const bool WholeFile::kGrowthCopies = true;
#endif

void WholeFile::unmap() {
    munmap(data_, capacity_);
}

bool WholeFile::reserve(size_t capacity) {
#ifdef MREMAP_MAYMOVE
    if (data_ != nullptr) {
        void* moved = mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) return false;
        data_ = static_cast<char*>(moved);
        capacity_ = capacity;
        return true;
    }
#endif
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

bool openRawFile(const char* path, RawFile* file, uint64_t* sizeHint, const SeenFile* seen,
                 SeenFileChange* change) {
    file->descriptor = openForReading(path, true, sizeHint, seen, change);
    return file->descriptor >= 0;
}

long readRawFile(RawFile* file, char* into, size_t count) {
    return static_cast<long>(read(file->descriptor, into, count));
}

void closeRawFile(RawFile* file) {
    if (file->descriptor >= 0) close(file->descriptor);
    file->descriptor = -1;
}
