#include "audit/run/complain.h"

#include <cstdio>

#include "audit/analysis/readable_text.h"
#include "audit/analysis/text_encoding.h"
#include "platform/path_text.h"

void complain(const std::string& message) {
    // A message may name a path, in the system's encoding where that is
    // not UTF-8; nothing in it may steer a terminal, whether standard error
    // is one or goes through a pipe or a file to one.
    std::string shown = "answer-audit: " + message;
    if (!isValidUtf8(shown)) shown = nativePathToUtf8(shown);
    shown = terminalSafe(shown) + "\n";
    fwrite(shown.data(), 1, shown.size(), stderr);
}
