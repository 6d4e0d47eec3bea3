/*
 * Answers the identity questions by opening each path with no access rights, only to read its
 * handle information, and then closing it again. A file is told apart by its volume serial number
 * and its 64-bit file index, joined from two 32-bit halves. FILE_FLAG_BACKUP_SEMANTICS lets a
 * folder be opened too, and every open shares read, write and delete, so it does not conflict with
 * other openers of the file.
 */
#include <windows.h>

#include "platform/file_identity_windows.h"

namespace {

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& information) {
    FileIdentity identity;
    identity.device = information.dwVolumeSerialNumber;
    // Example: a high half of 0x1 and a low half of 0x2 give 0x100000002.
    identity.file = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) |
                    information.nFileIndexLow;
    return identity;
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool identifyHandle(HANDLE handle, FileIdentity* identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return false;
    *identity = identityOf(information);
    return true;
}

bool isPlainFile(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& information) {
    const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    // The attributes rule out folders and reparse points; GetFileType rules out pipes and
    // character devices, which report a type other than disk.
    return (information.dwFileAttributes & notPlain) == 0 && GetFileType(handle) == FILE_TYPE_DISK;
}

bool identifyFile(const char* path, FileIdentity* identity) {
    HANDLE handle = CreateFileA(path, 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = identifyHandle(handle, identity);
    CloseHandle(handle);
    return known;
}

bool seeFile(const char* path, SeenFile* seen) {
    *seen = SeenFile();
    // A reparse point (a symbolic link, a junction) is opened itself.
    HANDLE handle = CreateFileA(path, 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    // When the information cannot be read, the handle is still closed and seen stays unknown, so
    // false is returned.
    if (GetFileInformationByHandle(handle, &information)) {
        seen->identity = identityOf(information);
        seen->plain = isPlainFile(handle, information);
        seen->known = true;
    }
    CloseHandle(handle);
    return seen->known;
}

bool countFileNames(const char* path, uint64_t* names) {
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool known = GetFileInformationByHandle(handle, &information) != 0;
    if (known) *names = information.nNumberOfLinks;
    CloseHandle(handle);
    return known;
}
