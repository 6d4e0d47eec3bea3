#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/open_for_reading.h"

int openForReading(const char* path, bool binary, uint64_t* sizeHint) {
    int descriptor = _open(path, _O_RDONLY | (binary ? _O_BINARY : _O_TEXT));
    if (descriptor < 0) return -1;
    struct _stati64 status;
    if (_fstati64(descriptor, &status) != 0 || (status.st_mode & _S_IFDIR)) {
        _close(descriptor);
        errno = EISDIR;
        return -1;
    }
    if (sizeHint != nullptr)
        *sizeHint = (status.st_mode & _S_IFREG) && status.st_size > 0
                        ? static_cast<uint64_t>(status.st_size)
                        : 0;
    return descriptor;
}
