/*
 * Buffers standard input in reads of up to 4096 bytes, all held in one shared state. Reading a
 * byte may look one byte ahead and then step back within the buffer.
 */
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/standard_input.h"

namespace {

struct StandardInput {
    unsigned char data[4096];
    size_t next = 0;
    size_t end = 0;
    bool finished = false;
};

StandardInput input;

int nextByte() {
    if (input.next == input.end) {
        if (input.finished) return -1;
        ssize_t count;
        do {
            count = read(STDIN_FILENO, input.data, sizeof input.data);
        } while (count < 0 && errno == EINTR);
        // A read error ends the input for good, just as end of file does.
        if (count <= 0) {
            input.finished = true;
            return -1;
        }
        input.next = 0;
        input.end = static_cast<size_t>(count);
    }
    return input.data[input.next++];
}

// Valid only right after nextByte returned a byte. If a CR's follower came from a fresh buffer, it
// sits at index 0, and stepping back lands on it.
void putBack() {
    --input.next;
}

}  // namespace

int readStandardInputChar() {
    int c = nextByte();
    if (c == 0x1A) {
        input.finished = true;
        input.next = input.end;
        return -1;
    }
    if (c == '\r') {
        int following = nextByte();
        if (following == '\n') return '\n';
        if (following != -1) putBack();
    }
    return c;
}
