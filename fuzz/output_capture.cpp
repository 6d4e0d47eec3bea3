/*
 * Redirects standard output into an anonymous in-memory file and returns what gathered there;
 * after startOutputCapture, each takeCapturedOutput reads from offset zero and then empties the
 * file.
 */
#include "output_capture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
int captureDescriptor = -1;
}

void startOutputCapture() {
    if (captureDescriptor >= 0) return;
    // Flushed first so text buffered before the redirect still goes to the old descriptor.
    fflush(stdout);
    captureDescriptor = memfd_create("fuzz-stdout", 0);
    if (captureDescriptor < 0 || dup2(captureDescriptor, STDOUT_FILENO) < 0) {
        perror("capturing standard output");
        abort();
    }
}

std::string takeCapturedOutput() {
    fflush(stdout);
    off_t size = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    std::string output(static_cast<size_t>(size > 0 ? size : 0), '\0');
    size_t done = 0;
    while (done < output.size()) {
        ssize_t count = pread(STDOUT_FILENO, &output[done], output.size() - done,
                              static_cast<off_t>(done));
        if (count <= 0) abort();
        done += static_cast<size_t>(count);
    }
    // Truncating and rewinding make the next call start empty at offset zero.
    if (ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) abort();
    return output;
}
