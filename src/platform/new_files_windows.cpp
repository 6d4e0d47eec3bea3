/*
 * Windows side of new files, using the C runtime's descriptors together with the Win32 move and
 * flush calls.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "platform/new_files.h"

FILE* createNewFile(const char* path) {
    int descriptor = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return nullptr;
    FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        int error = errno;
        _close(descriptor);
        _unlink(path);
        errno = error;
    }
    return file;
}

bool moveIntoPlace(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // Win32 errors become errno values: access denied becomes EACCES, and anything else becomes
    // EIO.
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

bool flushToDisk(FILE* file) {
    if (fflush(file) != 0) return false;
    // fflush only hands the bytes to the system. FlushFileBuffers on the descriptor's own handle
    // is the step that writes them out to disk.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) {
        errno = EIO;
        return false;
    }
    return true;
}
