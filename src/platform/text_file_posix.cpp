// Text files on POSIX systems: the C library reads bytes as they are, so
// text mode is applied by this code (applyTextMode).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/text_file.h"

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

const bool kFileReadsNeedTextMode = true;

// Opens path for reading, but no directory. O_NONBLOCK keeps the open of a
// named pipe that nothing writes to from waiting for a writer forever: such
// a pipe reads as empty.
FILE* openFileForReading(const char* path) {
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        return nullptr;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr) close(descriptor);
    return file;
}

bool createMaskedFile(TextOutput* output, const char* path,
                      const char* templatePath, const TextInput* answer) {
    openSinkOutput(output, writeToFile, nullptr);
    // No O_TRUNC yet: the file is emptied only once it is known to be ours
    // to empty. O_NONBLOCK keeps a FIFO from stalling the open.
    int descriptor = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          0666);
    if (descriptor < 0) return false;
    struct stat created, other;
    bool refused = fstat(descriptor, &created) != 0 || !S_ISREG(created.st_mode);
    if (!refused && stat(templatePath, &other) == 0 && sameFile(other, created))
        refused = true;
    if (!refused && answer != nullptr && answer->file != nullptr &&
        fstat(fileno(answer->file), &other) == 0 && sameFile(other, created))
        refused = true;
    // Emptying a file that is empty already is skipped: on ext4 it would
    // make closing the file wait until the whole copy is on disk.
    if (refused || (created.st_size != 0 && ftruncate(descriptor, 0) != 0)) {
        close(descriptor);
        return false;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    output->file = fdopen(descriptor, "wb");
    if (output->file == nullptr) {
        close(descriptor);
        return false;
    }
    setvbuf(output->file, nullptr, _IONBF, 0);  // data is the only buffer
    output->sinkContext = output->file;
    return true;
}

void removeFile(const char* path) {
    remove(path);
}
