// Whole files on Windows, read in binary mode through the C runtime.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/open_for_reading.h"
#include "platform/whole_file.h"

// realloc may move the bytes: the old memory and the new, held at once.
const bool WholeFile::kGrowthCopies = true;

void WholeFile::unmap() {
    free(data_);
}

bool WholeFile::reserve(size_t capacity) {
    char* bytes = static_cast<char*>(realloc(data_, capacity));
    if (bytes == nullptr) return false;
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
    unsigned chunk = count > INT_MAX ? INT_MAX : static_cast<unsigned>(count);
    return _read(file->descriptor, into, chunk);
}

void closeRawFile(RawFile* file) {
    if (file->descriptor >= 0) _close(file->descriptor);
    file->descriptor = -1;
}
