/*
 * Converts UTF-8 test text to GBK and throws std::runtime_error when the input is not valid UTF-8
 * or holds a character GBK lacks. On Windows it goes through UTF-16 with the system converters;
 * elsewhere it uses iconv.
 */
#include "gbk_text.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

// Code page 936 is GBK.
std::string gbk(const std::string& utf8) {
    // An empty input returns early because MultiByteToWideChar reports 0 for it, which the check
    // below would take as a failure.
    if (utf8.empty()) return "";
    int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
    if (wideLength == 0) throw std::runtime_error("not UTF-8: " + utf8);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                        static_cast<int>(utf8.size()), &wide[0], wideLength);
    // WideCharToMultiByte sets lossy when it had to substitute a default character, so
    // unconvertible text throws instead of being silently altered.
    BOOL lossy = FALSE;
    int length = WideCharToMultiByte(936, 0, wide.data(), wideLength, nullptr, 0, nullptr,
                                     &lossy);
    if (length == 0 || lossy) throw std::runtime_error("not convertible: " + utf8);
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(936, 0, wide.data(), wideLength, &out[0], length, nullptr, nullptr);
    return out;
}

#else
#include <iconv.h>

std::string gbk(const std::string& utf8) {
    iconv_t converter = iconv_open("GBK", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no GBK converter");
    // Two output bytes per input byte is enough, since each GBK character takes at most as many
    // bytes as its UTF-8 form.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPosition = &out[0];
    size_t outLeft = out.size();
    size_t result = iconv(converter, &in, &inLeft, &outPosition, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) throw std::runtime_error("not convertible: " + utf8);
    // outLeft is the unused tail, so this keeps only the converted bytes.
    out.resize(out.size() - outLeft);
    return out;
}

#endif
