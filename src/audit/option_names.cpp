/*
 * Walks argv from index 1, stopping at "--", and asks the platform whether each dash-led argument
 * other than "-" names an existing entry.
 */
#include "audit/option_names.h"

#include <cstring>

#include "platform/path_entry.h"

const char* optionNamingAnEntry(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) return nullptr;  // file names from here on
        if (argument[0] == '-' && argument[1] != '\0' && pathEntryExists(argument)) return argument;
    }
    return nullptr;
}
