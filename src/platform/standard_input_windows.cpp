#include <cstdio>

#include "platform/standard_input.h"

// The C runtime reads standard input in text mode already.
int readStandardInputChar() {
    return getchar();
}
