/*
 * Answers the identity questions with the stat family of calls: a file is told apart by its device
 * and inode numbers, widened into the 64-bit fields. stat follows symbolic links, lstat in seeFile
 * does not, and fstat reads an open descriptor.
 */
#include <sys/stat.h>

#include "platform/file_identity_posix.h"

namespace {

void identityOf(const struct stat& status, FileIdentity* identity) {
    identity->device = static_cast<uint64_t>(status.st_dev);
    identity->file = static_cast<uint64_t>(status.st_ino);
}

}  // namespace

bool identifyDescriptor(int descriptor, FileIdentity* identity) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) return false;
    identityOf(status, identity);
    return true;
}

bool identifyFile(const char* path, FileIdentity* identity) {
    struct stat status;
    if (stat(path, &status) != 0) return false;
    identityOf(status, identity);
    return true;
}

bool seeFile(const char* path, SeenFile* seen) {
    *seen = SeenFile();
    struct stat status;
    if (lstat(path, &status) != 0) return false;
    identityOf(status, &seen->identity);
    // lstat describes a link itself, so S_ISREG is false for it.
    seen->plain = S_ISREG(status.st_mode);
    seen->known = true;
    return true;
}

bool countFileNames(const char* path, uint64_t* names) {
    struct stat status;
    if (stat(path, &status) != 0) return false;
    *names = static_cast<uint64_t>(status.st_nlink);
    return true;
}
