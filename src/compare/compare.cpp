#include "compare/compare.h"

#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "texts/texts.h"

#ifndef _WIN32
#include "compare/file_compare.h"
#endif

void buildCompareCommand(CheckPaths* paths) {
    char* command = paths->compareCommand;
    memset(command, 0, sizeof paths->compareCommand);
    strcpy(command, kCompareCommandStart);
    strcat(command, "\"");
    strcat(command, paths->templatePath);
    strcat(command, "\" \"");
    strcat(command, paths->maskedPath);
    strcat(command, "\"");
}

void runComparison(const CheckPaths* paths) {
    consoleWriteText(kNoLimitExceeded);
#ifdef _WIN32
    // The command writes to the same console: everything printed so far
    // must stand there first.
    consoleFlush();
    system(paths->compareCommand);
#else
    // No FC here, and no typed path may reach a shell: the comparison runs
    // in this process and prints FC's report.
    printFileComparison(paths->templatePath, paths->maskedPath);
#endif
    consoleFlush();
}
