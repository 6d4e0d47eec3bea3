// The comparison on Windows: the platform's FC, run by the command
// interpreter.
#include <cstdlib>

#include "driver/comparison.h"
#include "platform/console.h"
#include "texts/texts.h"

void runComparison(const CheckPaths* paths) {
    consoleWriteText(kNoLimitExceeded);
    // The command writes to the same console: everything printed so far
    // must stand there first.
    consoleFlush();
    system(paths->compareCommand);
    consoleFlush();
}
