/*
 * Converts a path from the ANSI code page to UTF-8 by way of UTF-16. Each step makes two calls:
 * one to find the size, one to convert.
 */
#include <windows.h>

#include <vector>

#include "platform/path_text.h"

// The narrow names of the C runtime are in the ANSI code page.
std::string nativePathToUtf8(const std::string& path) {
    if (path.empty()) return path;
    int wideLength = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                         nullptr, 0);
    // A conversion that fails returns the path unchanged rather than an empty or partial result.
    if (wideLength <= 0) return path;
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                        wideLength);
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr,
                                     nullptr);
    if (length <= 0) return path;
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &utf8[0], length, nullptr, nullptr);
    return utf8;
}
