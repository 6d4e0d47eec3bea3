// Conversion between GBK and UTF-8 by the system's own converter (iconv,
// or the Windows code page 936).
#pragma once

#include <string>
#include <string_view>

// Converts a stretch of whole GBK characters (firstInvalidGbkByte finds
// none) to UTF-8, appending to out. Returns false, leaving out as it was,
// where the platform's converter refuses a character. Platform code
// (gbk_conversion_posix.cpp, gbk_conversion_windows.cpp); safe on any
// thread.
bool convertWholeGbk(std::string_view gbk, std::string* out);

// Converts valid UTF-8 to GBK, appending to out. Returns false, leaving out
// as it was, where a character has no GBK form or the bytes are not UTF-8.
// Platform code, safe on any thread.
bool convertUtf8ToGbk(std::string_view utf8, std::string* out);
