/*
 * Converts through UTF-16 with the Windows code page functions, where code page 936 stands for
 * GBK. Each function is called twice, first with no buffer to learn the length and then to fill a
 * buffer of that length, so out grows by exactly the converted bytes.
 */
#include <windows.h>

#include <vector>

#include "platform/gbk_conversion.h"

bool convertWholeGbk(std::string_view gbk, std::string* out) {
    // Empty input converts to nothing; the length calls would return 0 here, which would read as
    // failure.
    if (gbk.empty()) return true;
    // MB_ERR_INVALID_CHARS makes an invalid byte sequence fail with 0 instead of becoming a
    // replacement character.
    int wideLength = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(),
                                         static_cast<int>(gbk.size()), nullptr, 0);
    if (wideLength <= 0) return false;
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
    MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()),
                        wide.data(), wideLength);
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr,
                                     nullptr);
    if (length <= 0) return false;
    size_t start = out->size();
    out->resize(start + static_cast<size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &(*out)[start], length, nullptr,
                        nullptr);
    return true;
}

bool convertUtf8ToGbk(std::string_view utf8, std::string* out) {
    if (utf8.empty()) return true;
    int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
    if (wideLength <= 0) return false;
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), wideLength);
    BOOL lossy = FALSE;
    // WC_NO_BEST_FIT_CHARS stops a character with no GBK form from mapping to a lookalike; lossy
    // reports that the default character would stand in, and that counts as failure.
    int length = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0,
                                     nullptr, &lossy);
    if (length <= 0 || lossy) return false;
    size_t start = out->size();
    out->resize(start + static_cast<size_t>(length));
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, &(*out)[start], length,
                        nullptr, nullptr);
    return true;
}
