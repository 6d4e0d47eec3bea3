// Text files on Windows: the C runtime reads and writes them in text mode
// itself, so the reader takes its blocks as they come.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/file_identity_windows.h"
#include "platform/open_for_reading.h"
#include "platform/text_file.h"

const bool kFileReadsNeedTextMode = false;
const bool kTextWritesCrLf = true;

// Opens path for reading in the C runtime's text mode, but no directory.
// Windows itself refuses to open one without backup semantics; the check
// holds whatever the C runtime or an emulation of it does.
FILE* openFileForReading(const char* path) {
    // The C runtime's text mode, as the exam's Windows reads files.
    int descriptor = openForReading(path, false, nullptr);
    if (descriptor < 0) return nullptr;
    FILE* file = _fdopen(descriptor, "r");
    if (file == nullptr) _close(descriptor);
    return file;
}

bool createMaskedFile(TextOutput* output, const char* path,
                      const char* templatePath, const TextInput* answer) {
    openSinkOutput(output, writeToFile, nullptr);
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    HANDLE handle = CreateFileA(
        path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FileIdentity created, other;
    bool clash = !identifyHandle(handle, &created);
    if (!clash && identifyFile(templatePath, &other) && other == created) clash = true;
    if (!clash && answer != nullptr && answer->file != nullptr) {
        HANDLE answerHandle =
            reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(answer->file)));
        if (identifyHandle(answerHandle, &other) && other == created) clash = true;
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
    output->sinkContext = output->file;
    return true;
}

void removeFile(const char* path) {
    remove(path);
}
