/*
 * Opens files to read on Windows. A plain open goes through the C runtime. A file a search saw is
 * opened with CreateFileA instead, so the opened file can be checked against what was seen before
 * it is handed over as a C runtime descriptor. Win32 errors are turned into errno values for the
 * callers.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_identity_windows.h"
#include "platform/open_for_reading.h"

namespace {

// Missing files or paths map to ENOENT, denied or shared-out access to EACCES, and everything else
// to EIO.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    default: return EIO;
    }
}

// Opens the file seen at path and only it: a reparse point (a symbolic
// link, a junction) is opened itself and refused, and so is a file of
// another identity or, where a plain file was seen, anything else (backup
// semantics open a folder too, to be told apart rather than fail).
int openSeen(const char* path, bool binary, uint64_t* sizeHint, const SeenFile& seen,
             SeenFileChange* change) {
    // Read, write and delete are all shared, so this open does not stop other processes from
    // writing, renaming or deleting the file meanwhile.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION information;
    SeenFileChange found = SeenFileChange::kNone;
    FileIdentity opened;
    if (!GetFileInformationByHandle(handle, &information) || !identifyHandle(handle, &opened)) {
        CloseHandle(handle);
        errno = EIO;
        return -1;
    }
    // The checks run in order, so a link is reported before a kind or identity mismatch. A seen
    // file whose identity is unknown always counts as replaced.
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        found = SeenFileChange::kLink;
    else if (seen.plain && !isPlainFile(handle, information))
        found = SeenFileChange::kNotPlain;
    else if (!seen.known || !(opened == seen.identity))
        found = SeenFileChange::kReplaced;
    if (found != SeenFileChange::kNone || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        if (change != nullptr) *change = found;
        errno = found != SeenFileChange::kNone ? EACCES : EISDIR;
        return -1;
    }
    // Once this succeeds, the descriptor owns the handle and closes it. The handle is closed here
    // only where the conversion failed.
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                     _O_RDONLY | (binary ? _O_BINARY : _O_TEXT));
    if (descriptor < 0) {
        CloseHandle(handle);
        return -1;
    }
    if (sizeHint != nullptr)
        *sizeHint = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return descriptor;
}

}  // namespace

int openForReading(const char* path, bool binary, uint64_t* sizeHint, const SeenFile* seen,
                   SeenFileChange* change) {
    if (change != nullptr) *change = SeenFileChange::kNone;
    if (seen != nullptr) return openSeen(path, binary, sizeHint, *seen, change);
    // Without a seen file, the C runtime's own open follows links and takes whatever stands at
    // path. Only a directory is refused afterward.
    int descriptor = _open(path, _O_RDONLY | (binary ? _O_BINARY : _O_TEXT));
    if (descriptor < 0) return -1;
    struct _stati64 status;
    if (_fstati64(descriptor, &status) != 0 || (status.st_mode & _S_IFDIR)) {
        _close(descriptor);
        errno = EISDIR;
        return -1;
    }
    if (sizeHint != nullptr)
        *sizeHint = (status.st_mode & _S_IFREG) && status.st_size > 0
                        ? static_cast<uint64_t>(status.st_size)
                        : 0;
    return descriptor;
}
