#include <cstring>

#include "driver/comparison.h"
#include "texts/texts.h"

// The command names both paths in quotation marks, each at most
// kPathLimit bytes and the masked one with its suffix: it always fits.
static_assert(sizeof kCompareCommandStart - 1 + 2 * (kPathLimit + sizeof kMaskedPathSuffix - 1) +
                      sizeof "\"\" \"\"" <=
                  sizeof(CheckPaths::compareCommand),
              "the comparison command must fit its array");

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
