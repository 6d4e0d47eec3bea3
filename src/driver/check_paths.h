// The paths of one start of the tool, fixed for all its runs.
#pragma once

#include "texts/texts.h"

// The longest path taken: a typed line stores 199 bytes at most.
constexpr int kPathLimit = 199;

struct CheckPaths {
    char templatePath[256];    ///< at most kPathLimit bytes and a NUL
    char answerPath[256];      ///< the same
    char maskedPath[256];      ///< answerPath followed by ".skip"
    char compareCommand[512];  ///< the comparison's command line
    /// A path given as an argument that is too long for its array is never
    /// cut: it is kept here, and counts as a file that cannot be opened.
    const char* overlongTemplatePath;
    const char* overlongAnswerPath;
};

// A typed line of kPathLimit bytes and a NUL fits each path array, and
// so does the longest answer path with the masked copy's suffix.
static_assert(kPathLimit + 1 <= sizeof(CheckPaths::templatePath), "a path must fit");
static_assert(kPathLimit + sizeof kMaskedPathSuffix <= sizeof(CheckPaths::maskedPath),
              "the masked path must fit");
