// Windows' part of telling files apart, for the other Windows files.
#pragma once

#include <windows.h>

#include "platform/file_identity.h"

// The identity of the file an open handle is on.
bool identifyHandle(HANDLE handle, FileIdentity* identity);

// Whether the open handle, described by information, is on a plain file:
// no folder, reparse point (link, junction), pipe or device.
bool isPlainFile(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& information);
