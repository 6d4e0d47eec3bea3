// Paths as the system gives them, turned into text.
#pragma once

#include <string>

// A path's bytes as the system gave them, in UTF-8 where the system's are
// in another encoding: unchanged on POSIX systems (their names are bytes,
// nearly always UTF-8), from the ANSI code page on Windows. Platform code
// (path_text_posix.cpp, path_text_windows.cpp).
std::string nativePathToUtf8(const std::string& path);
