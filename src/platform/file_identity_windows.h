// Windows' part of telling files apart, for the other Windows files.
#pragma once

#include <windows.h>

#include "platform/file_identity.h"

// The identity of the file an open handle is on.
bool identifyHandle(HANDLE handle, FileIdentity* identity);
