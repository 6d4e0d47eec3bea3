/*
 * POSIX paths are already bytes taken as UTF-8, so they pass through unchanged.
 */
#include "platform/path_text.h"

std::string nativePathToUtf8(const std::string& path) {
    return path;
}
