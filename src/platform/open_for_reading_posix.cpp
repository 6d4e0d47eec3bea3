#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/open_for_reading.h"

int openForReading(const char* path, bool, uint64_t* sizeHint) {
    // O_NONBLOCK keeps the open of a named pipe that nothing writes to
    // from waiting for a writer forever; reads then block as usual.
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return -1;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        errno = EISDIR;
        return -1;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (sizeHint != nullptr)
        *sizeHint = S_ISREG(status.st_mode) && status.st_size > 0
                        ? static_cast<uint64_t>(status.st_size)
                        : 0;
    return descriptor;
}
