// Text files on POSIX systems: the C library reads bytes as they are, so
// text mode is applied by this code (applyTextMode).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/file_identity_posix.h"
#include "platform/open_for_reading.h"
#include "platform/text_file.h"

const bool kFileReadsNeedTextMode = true;
const bool kTextWritesCrLf = false;

// Opens path for reading, but no directory; a named pipe that nothing
// writes to reads as empty.
FILE* openFileForReading(const char* path) {
    int descriptor = openForReading(path, true, nullptr);
    if (descriptor < 0) return nullptr;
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
    struct stat created;
    FileIdentity createdIdentity, other;
    bool refused = fstat(descriptor, &created) != 0 || !S_ISREG(created.st_mode) ||
                   !identifyDescriptor(descriptor, &createdIdentity);
    if (!refused && identifyFile(templatePath, &other) && other == createdIdentity)
        refused = true;
    if (!refused && answer != nullptr && answer->file != nullptr &&
        identifyDescriptor(fileno(answer->file), &other) && other == createdIdentity)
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
