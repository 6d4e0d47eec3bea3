/*
 * Converts UTF-8 text to GBK with iconv, aborting when no converter opens or the text cannot be
 * converted.
 */
#include "gbk_text.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>

std::string gbk(const std::string& utf8) {
    iconv_t converter = iconv_open("GBK", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        fprintf(stderr, "no GBK converter\n");
        abort();
    }
    // Each character needs at most two GBK bytes and at least one UTF-8 byte, so the output fits.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* position = &out[0];
    size_t outLeft = out.size();
    size_t result = iconv(converter, &in, &inLeft, &position, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) abort();
    out.resize(out.size() - outLeft);
    return out;
}
