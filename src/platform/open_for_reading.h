// Opening a file to read, the same way for every reader: never a
// directory, and never waiting on a named pipe that nothing writes to.
// Platform code (open_for_reading_posix.cpp, open_for_reading_windows.cpp).
#pragma once

#include <cstdint>

// Opens path for reading and returns its C runtime descriptor, or -1 with
// errno set (EISDIR for a directory). binary: bytes as they are; else, on
// Windows, the C runtime's text mode (elsewhere there is no other). A named
// pipe without a writer opens at once and reads as empty. *sizeHint, when
// not null, gets the size of a regular file, or 0 where it is unknown.
int openForReading(const char* path, bool binary, uint64_t* sizeHint);
