#include "platform/process.h"

// Windows reports such failures to the write itself.
void keepRunningWhenWritesFail() {}
