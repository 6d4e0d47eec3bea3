#include <iconv.h>

#include "audit/text_encoding.h"

namespace {

// One converter per thread: an iconv descriptor keeps state.
struct Converter {
    iconv_t descriptor = iconv_open("UTF-8", "GBK");
    ~Converter() {
        if (descriptor != reinterpret_cast<iconv_t>(-1)) iconv_close(descriptor);
    }
};

}  // namespace

bool convertWholeGbk(std::string_view gbk, std::string* out) {
    thread_local Converter converter;
    if (converter.descriptor == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(converter.descriptor, nullptr, nullptr, nullptr, nullptr);
    size_t start = out->size();
    // A GBK character of two bytes is at most three bytes of UTF-8.
    out->resize(start + gbk.size() * 3 / 2 + 4);
    char* in = const_cast<char*>(gbk.data());
    size_t inLeft = gbk.size();
    char* outPosition = &(*out)[start];
    size_t outLeft = out->size() - start;
    size_t result = iconv(converter.descriptor, &in, &inLeft, &outPosition, &outLeft);
    if (result == static_cast<size_t>(-1) || inLeft != 0) {
        out->resize(start);
        return false;
    }
    out->resize(out->size() - outLeft);
    return true;
}
