/*
 * Converts a whole GBK text to UTF-8 in two steps through wide characters, each step first asking
 * for the length it needs and then converting into a buffer of exactly that size; with
 * MB_ERR_INVALID_CHARS any byte that does not convert makes the first step fail, and false is
 * returned with out left as it was.
 */
#include <windows.h>

#include <vector>

#include "audit/text_encoding.h"

bool convertWholeGbk(std::string_view gbk, std::string* out) {
    // An empty text converts to nothing; without this return, the zero length the first call
    // reports would read as failure.
    if (gbk.empty()) return true;
    int wideLength = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(),
                                         static_cast<int>(gbk.size()), nullptr, 0);
    if (wideLength <= 0) return false;
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
    MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()),
                        wide.data(), wideLength);
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr,
                                     nullptr);
    if (length <= 0) return false;
    // The UTF-8 is appended after whatever out already holds.
    size_t start = out->size();
    out->resize(start + static_cast<size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &(*out)[start], length, nullptr,
                        nullptr);
    return true;
}
