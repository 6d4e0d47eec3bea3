// The paths of one start of the tool, fixed for all its runs.
#pragma once

struct CheckPaths {
    char templatePath[256];
    char answerPath[256];
    char maskedPath[256];      // answerPath followed by ".skip"
    char compareCommand[512];  // the comparison's command line
    // A path given as an argument that is too long for its array is never
    // cut: it is kept here, and counts as a file that cannot be opened.
    const char* overlongTemplatePath;
    const char* overlongAnswerPath;
};

// The longest path taken: a typed line stores 199 bytes at most.
constexpr int kPathLimit = 199;
