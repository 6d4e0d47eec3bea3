// The POSIX part of telling files apart, for the other POSIX files.
#pragma once

#include "platform/file_identity.h"

// The identity of the file an open descriptor is on.
bool identifyDescriptor(int descriptor, FileIdentity* identity);
