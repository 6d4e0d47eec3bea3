// Opening a file to read, the same way for every reader: never a
// directory, and never waiting on a named pipe that nothing writes to;
// and, for a file a search found, only the very file it found.
// Platform code (open_for_reading_posix.cpp, open_for_reading_windows.cpp).
#pragma once

#include <cstdint>

#include "platform/file_identity.h"

// Why a file a search saw is not opened: something else stands at its
// path now.
enum class SeenFileChange {
    kNone,
    kLink,      ///< a symbolic link (or another reparse point)
    kNotPlain,  ///< a pipe, socket, device or folder where a plain file was
    kReplaced,  ///< another file, or one that was never seen
};

// Opens path for reading and returns its C runtime descriptor, or -1 with
// errno set (EISDIR for a directory). binary: bytes as they are; else, on
// Windows, the C runtime's text mode (elsewhere there is no other). A named
// pipe without a writer opens at once and reads as empty. *sizeHint, when
// not null, gets the size of a regular file, or 0 where it is unknown.
//
// With seen (what a search saw at path, see seeFile), only that file is
// opened: a symbolic link at path is not followed, a file whose identity
// is not seen's (or any, where seen is unknown) is refused, and so is
// anything but a plain file where seen was one, without waiting on it. A
// refusal returns -1 with *change saying why (kNone for any other failure).
int openForReading(const char* path, bool binary, uint64_t* sizeHint,
                   const SeenFile* seen = nullptr, SeenFileChange* change = nullptr);
