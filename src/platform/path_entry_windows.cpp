#include <windows.h>

#include "platform/path_entry.h"

bool pathEntryExists(const char* path) {
    // The attributes of a link or junction itself: nothing is followed.
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}
