/*
 * POSIX side of new files: exclusive creation, rename, and a flush followed by fsync.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/new_files.h"

FILE* createNewFile(const char* path) {
    int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    FILE* file = fdopen(descriptor, "wb");
    // fdopen failed after the file was made, so the descriptor is closed and the empty file
    // removed, with fdopen's errno kept.
    if (file == nullptr) {
        int error = errno;
        close(descriptor);
        unlink(path);
        errno = error;
    }
    return file;
}

bool moveIntoPlace(const char* from, const char* to) {
    return rename(from, to) == 0;
}

bool flushToDisk(FILE* file) {
    return fflush(file) == 0 && fsync(fileno(file)) == 0;
}
