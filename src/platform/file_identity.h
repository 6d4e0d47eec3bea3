// Telling whether two paths name the same file, and whether the file a
// reader opens is the one a search saw. Platform code
// (file_identity_posix.cpp, file_identity_windows.cpp).
#pragma once

#include <cstdint>

// What tells one file from another on its system.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t file = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && file == other.file;
    }
};

// The identity of the file that path names, following symbolic links.
// Returns false when there is no such file.
bool identifyFile(const char* path, FileIdentity* identity);

// What a search saw at a path, for a reader to make sure later that the
// file it opens is that very one (see openForReading).
struct SeenFile {
    bool known = false;  ///< false: nothing could be seen there
    FileIdentity identity;
    bool plain = false;  ///< a plain file: no folder, link, pipe, socket or device
};

// What path names itself, a symbolic link not followed (a link is seen as
// a link: known, not plain). Returns false, *seen unknown, when there is
// no such file.
bool seeFile(const char* path, SeenFile* seen);

// How many names (hard links) the file at path has, following symbolic
// links; returns false when there is no such file.
bool countFileNames(const char* path, uint64_t* names);
