// The comparison where the platform has no FC: done in this process, with
// FC's report. No typed path ever reaches a shell.
#include "driver/comparison.h"
#include "compare/file_compare.h"
#include "platform/console.h"
#include "texts/texts.h"

void runComparison(const CheckPaths* paths) {
    consoleWriteText(kNoLimitExceeded);
    printMaskedCopyComparison(paths->templatePath, paths->maskedPath);
    consoleFlush();
}
