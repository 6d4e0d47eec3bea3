#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/open_for_reading.h"

namespace {

// What stands at path instead of the file seen, as the open descriptor's
// status shows it; kNone where it is that file.
SeenFileChange changeFrom(const SeenFile& seen, const struct stat& status) {
    if (seen.plain && !S_ISREG(status.st_mode)) return SeenFileChange::kNotPlain;
    FileIdentity opened;
    opened.device = static_cast<uint64_t>(status.st_dev);
    opened.file = static_cast<uint64_t>(status.st_ino);
    if (!seen.known || !(opened == seen.identity)) return SeenFileChange::kReplaced;
    return SeenFileChange::kNone;
}

}  // namespace

int openForReading(const char* path, bool, uint64_t* sizeHint, const SeenFile* seen,
                   SeenFileChange* change) {
    if (change != nullptr) *change = SeenFileChange::kNone;
    // O_NONBLOCK keeps the open of a named pipe that nothing writes to
    // from waiting for a writer forever; reads then block as usual.
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (seen != nullptr ? O_NOFOLLOW : 0));
    if (descriptor < 0) {
        int error = errno;
        struct stat link;
        if (seen != nullptr && change != nullptr && lstat(path, &link) == 0 && S_ISLNK(link.st_mode))
            *change = SeenFileChange::kLink;
        errno = error;
        return -1;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        int error = errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    SeenFileChange found = seen != nullptr ? changeFrom(*seen, status) : SeenFileChange::kNone;
    if (found != SeenFileChange::kNone || S_ISDIR(status.st_mode)) {
        close(descriptor);
        if (change != nullptr) *change = found;
        errno = found != SeenFileChange::kNone ? ESTALE : EISDIR;
        return -1;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (sizeHint != nullptr)
        *sizeHint = S_ISREG(status.st_mode) && status.st_size > 0
                        ? static_cast<uint64_t>(status.st_size)
                        : 0;
    return descriptor;
}
