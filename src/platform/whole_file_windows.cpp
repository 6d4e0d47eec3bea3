// Whole files on Windows, read in binary mode through the C runtime.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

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

bool openRawFile(const char* path, RawFile* file, uint64_t* sizeHint) {
    int descriptor = _open(path, _O_RDONLY | _O_BINARY);
    if (descriptor < 0) return false;
    struct _stati64 status;
    if (_fstati64(descriptor, &status) != 0 || (status.st_mode & _S_IFDIR)) {
        _close(descriptor);
        errno = EISDIR;
        return false;
    }
    *sizeHint = (status.st_mode & _S_IFREG) && status.st_size > 0
                    ? static_cast<uint64_t>(status.st_size)
                    : 0;
    file->descriptor = descriptor;
    return true;
}

long readRawFile(RawFile* file, char* into, size_t count) {
    unsigned chunk = count > INT_MAX ? INT_MAX : static_cast<unsigned>(count);
    return _read(file->descriptor, into, chunk);
}

void closeRawFile(RawFile* file) {
    if (file->descriptor >= 0) _close(file->descriptor);
    file->descriptor = -1;
}
