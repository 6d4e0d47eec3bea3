// Whether a name is taken in the file system. Platform code
// (path_entry_posix.cpp, path_entry_windows.cpp).
#pragma once

// True when path names an entry of any kind (a file, a folder, a device, a
// symbolic link even when it points nowhere); a final link is not followed.
bool pathEntryExists(const char* path);
