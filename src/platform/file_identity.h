// Telling whether two paths name the same file. Platform code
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

// How many names (hard links) the file at path has, following symbolic
// links; returns false when there is no such file.
bool countFileNames(const char* path, uint64_t* names);
