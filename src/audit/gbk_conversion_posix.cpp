#include <iconv.h>

#include "audit/text_encoding.h"

namespace {

// One converter per thread and direction: an iconv descriptor keeps state.
struct Converter {
    iconv_t descriptor;
    Converter(const char* to, const char* from) : descriptor(iconv_open(to, from)) {}
    ~Converter() {
        if (descriptor != reinterpret_cast<iconv_t>(-1)) iconv_close(descriptor);
    }
};

// Converts all of in, appending at most room bytes to out; leaves out as
// it was and returns false where a character does not convert.
bool convertAll(Converter* converter, std::string_view in, size_t room, std::string* out) {
    if (converter->descriptor == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(converter->descriptor, nullptr, nullptr, nullptr, nullptr);
    size_t start = out->size();
    out->resize(start + room);
    char* inPosition = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPosition = &(*out)[start];
    size_t outLeft = room;
    size_t result = iconv(converter->descriptor, &inPosition, &inLeft, &outPosition, &outLeft);
    if (result == static_cast<size_t>(-1) || inLeft != 0) {
        out->resize(start);
        return false;
    }
    out->resize(out->size() - outLeft);
    return true;
}

}  // namespace

bool convertWholeGbk(std::string_view gbk, std::string* out) {
    thread_local Converter converter("UTF-8", "GBK");
    // A GBK character of two bytes is at most three bytes of UTF-8.
    return convertAll(&converter, gbk, gbk.size() * 3 / 2 + 4, out);
}

bool convertUtf8ToGbk(std::string_view utf8, std::string* out) {
    thread_local Converter converter("GBK", "UTF-8");
    // No character takes more bytes in GBK than in UTF-8.
    return convertAll(&converter, utf8, utf8.size() + 4, out);
}
