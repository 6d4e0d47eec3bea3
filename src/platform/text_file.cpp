#include "platform/text_file.h"

#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32

// Opens path for reading, but no directory. O_NONBLOCK keeps the open of a
// named pipe that nothing writes to from waiting for a writer forever: such
// a pipe reads as empty.
FILE* openForReading(const char* path) {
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

// Applies text mode to the count bytes just placed at data[0]: cuts them
// at the first Ctrl-Z, makes each CR LF pair one newline and keeps a CR at
// the very end back until the next block shows what follows it. Returns the
// number of bytes left.
size_t translateBlock(TextInput* input, size_t count) {
    char* data = input->data;
    void* controlZ = memchr(data, 0x1A, count);
    if (controlZ != nullptr) {
        count = static_cast<size_t>(static_cast<char*>(controlZ) - data);
        input->noMoreData = true;
    }
    char* carriageReturn = static_cast<char*>(memchr(data, '\r', count));
    if (carriageReturn == nullptr) return count;
    size_t from = static_cast<size_t>(carriageReturn - data);
    size_t to = from;
    while (from < count) {
        char c = data[from++];
        if (c == '\r') {
            if (from == count) {
                if (!input->noMoreData) {
                    input->heldCarriageReturn = true;
                    break;
                }
            } else if (data[from] == '\n') {
                continue;  // the LF that follows is written in its place
            }
        }
        data[to++] = c;
    }
    return to;
}

#else

// Opens path for reading in the C runtime's text mode, but no directory.
// Windows itself refuses to open one without backup semantics; the check
// holds whatever the C runtime or an emulation of it does.
FILE* openForReading(const char* path) {
    FILE* file = fopen(path, "r");
    if (file == nullptr) return nullptr;
    BY_HANDLE_FILE_INFORMATION information;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (!GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        fclose(file);
        return nullptr;
    }
    return file;
}

#endif

}  // namespace

bool openTextInput(TextInput* input, const char* path) {
    input->next = 0;
    input->end = 0;
    input->endOfFile = false;
    input->noMoreData = false;
    input->heldCarriageReturn = false;
    input->dataHoldsNul = false;
    input->file = openForReading(path);
    if (input->file == nullptr) return false;
    setvbuf(input->file, nullptr, _IONBF, 0);  // blocks go straight to data
    return true;
}

void closeTextInput(TextInput* input) {
    if (input->file != nullptr) fclose(input->file);
    input->file = nullptr;
}

bool fillTextInput(TextInput* input) {
    input->next = 0;
    input->end = 0;
    while (input->end == 0) {
        if (input->noMoreData) {
            input->endOfFile = true;
            return false;
        }
        size_t start = 0;
        if (input->heldCarriageReturn) {
            input->data[0] = '\r';
            input->heldCarriageReturn = false;
            start = 1;
        }
        size_t count =
            fread(input->data + start, 1, sizeof input->data - start, input->file);
        if (count < sizeof input->data - start) input->noMoreData = true;
#ifdef _WIN32
        input->end = start + count;
#else
        input->end = translateBlock(input, start + count);
#endif
    }
    // NUL bytes are rare: one search per block spares one per line.
    input->dataHoldsNul = memchr(input->data, '\0', input->end) != nullptr;
    return true;
}

bool canOpenForReading(const char* path) {
    FILE* file = openForReading(path);
    if (file == nullptr) return false;
    fclose(file);
    return true;
}

#ifdef _WIN32

namespace {

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a,
              const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

bool identifyPath(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE handle = CreateFileA(
        path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(handle, info) != 0;
    CloseHandle(handle);
    return known;
}

}  // namespace

bool createMaskedFile(TextOutput* output, const char* path,
                      const char* templatePath, const TextInput* answer) {
    output->used = 0;
    output->file = nullptr;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    HANDLE handle = CreateFileA(
        path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION created, other;
    bool clash = !GetFileInformationByHandle(handle, &created);
    if (!clash && identifyPath(templatePath, &other) && sameFile(created, other))
        clash = true;
    if (!clash && answer->file != nullptr) {
        HANDLE answerHandle =
            reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(answer->file)));
        if (GetFileInformationByHandle(answerHandle, &other) &&
            sameFile(created, other))
            clash = true;
    }
    if (clash || !SetEndOfFile(handle)) {
        CloseHandle(handle);
        return false;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                     _O_WRONLY | _O_TEXT);
    if (descriptor == -1) {
        CloseHandle(handle);
        return false;
    }
    output->file = _fdopen(descriptor, "w");  // text mode: LF becomes CR LF
    if (output->file == nullptr) {
        _close(descriptor);
        return false;
    }
    return true;
}

#else

bool createMaskedFile(TextOutput* output, const char* path,
                      const char* templatePath, const TextInput* answer) {
    output->used = 0;
    output->file = nullptr;
    // No O_TRUNC yet: the file is emptied only once it is known to be ours
    // to empty. O_NONBLOCK keeps a FIFO from stalling the open.
    int descriptor = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          0666);
    if (descriptor < 0) return false;
    struct stat created, other;
    bool refused = fstat(descriptor, &created) != 0 || !S_ISREG(created.st_mode);
    if (!refused && stat(templatePath, &other) == 0 &&
        other.st_dev == created.st_dev && other.st_ino == created.st_ino)
        refused = true;
    if (!refused && answer->file != nullptr &&
        fstat(fileno(answer->file), &other) == 0 &&
        other.st_dev == created.st_dev && other.st_ino == created.st_ino)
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
    return true;
}

#endif

void writeTextOutputSlowly(TextOutput* output, const char* bytes, size_t length) {
    fwrite(output->data, 1, output->used, output->file);
    output->used = 0;
    if (length >= sizeof output->data) {
        fwrite(bytes, 1, length, output->file);
        return;
    }
    memcpy(output->data, bytes, length);
    output->used = length;
}

void writeRepeatedByte(TextOutput* output, char byte, long long count) {
    while (count > 0) {
        if (output->used == sizeof output->data) {
            fwrite(output->data, 1, output->used, output->file);
            output->used = 0;
        }
        size_t room = sizeof output->data - output->used;
        size_t chunk = count < static_cast<long long>(room) ? static_cast<size_t>(count) : room;
        memset(output->data + output->used, byte, chunk);
        output->used += chunk;
        count -= static_cast<long long>(chunk);
    }
}

void closeTextOutput(TextOutput* output) {
    if (output->file == nullptr) return;
    fwrite(output->data, 1, output->used, output->file);
    output->used = 0;
    fclose(output->file);
    output->file = nullptr;
}

void removeFile(const char* path) {
    remove(path);
}
