// Files made afresh beside where they are to go, and moved into place
// once complete, so that a reader never finds one half written. Platform
// code (new_files_posix.cpp, new_files_windows.cpp).
#pragma once

#include <cstdio>

// Creates path for writing in binary mode, only where nothing is there yet
// (never over a file, never through a symbolic link). Returns nullptr,
// errno set, where it cannot.
FILE* createNewFile(const char* path);

// Puts the file from in place of to, in one step: a file at to is replaced
// (a symbolic link there is replaced itself, its target untouched).
// Returns false, errno set, where it cannot.
bool moveIntoPlace(const char* from, const char* to);

// Makes the whole file reach the disk before it is moved into place;
// false, errno set, where the disk refuses it.
bool flushToDisk(FILE* file);
