/*
 * Checks whether a name exists with lstat, which does not follow a final link.
 */
#include <sys/stat.h>

#include "platform/path_entry.h"

bool pathEntryExists(const char* path) {
    struct stat status;
    return lstat(path, &status) == 0;
}
