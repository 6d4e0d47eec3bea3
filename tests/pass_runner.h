// Runs the check-and-mask pass over an answer file on disk, as the driver
// does, and hands back what it printed and wrote.
#pragma once

#include <string>

struct PassResult {
    std::string output;  // the violation messages
    std::string masked;  // the masked copy's bytes
    int errors;
    int lines;
};

// The masked copy goes to maskedPath; templatePath must exist, since the
// masked copy is never created over it.
PassResult runPassOnFile(const std::string& answerPath, const std::string& maskedPath,
                         const std::string& templatePath);
