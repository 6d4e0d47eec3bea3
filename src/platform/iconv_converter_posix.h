// A converter between two character sets through the C library's iconv,
// open as long as its owner lives. For the POSIX files that convert GBK
// (the terminal's text, the audit's reports); never shared between threads.
#pragma once

#include <iconv.h>

class IconvConverter {
public:
    // Opens a converter from one character set to another ("GBK", "UTF-8").
    IconvConverter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~IconvConverter() {
        if (valid()) iconv_close(descriptor_);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // Whether the C library has such a converter.
    bool valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    // Starts afresh: no state is left from an earlier, cut-off conversion.
    void reset() { iconv(descriptor_, nullptr, nullptr, nullptr, nullptr); }

    // iconv(3) itself, on this converter.
    size_t convert(char** in, size_t* inLeft, char** out, size_t* outLeft) {
        return iconv(descriptor_, in, inLeft, out, outLeft);
    }

private:
    iconv_t descriptor_;
};
