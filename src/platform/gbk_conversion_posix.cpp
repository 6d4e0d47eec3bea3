#include "platform/gbk_conversion.h"
#include "platform/iconv_converter_posix.h"

namespace {

// Converts all of in, appending at most room bytes to out; leaves out as
// it was and returns false where a character does not convert.
bool convertAll(IconvConverter* converter, std::string_view in, size_t room, std::string* out) {
    if (!converter->valid()) return false;
    converter->reset();
    size_t start = out->size();
    out->resize(start + room);
    char* inPosition = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPosition = &(*out)[start];
    size_t outLeft = room;
    size_t result = converter->convert(&inPosition, &inLeft, &outPosition, &outLeft);
    if (result == static_cast<size_t>(-1) || inLeft != 0) {
        out->resize(start);
        return false;
    }
    out->resize(out->size() - outLeft);
    return true;
}

}  // namespace

// Each conversion opens a converter of its own and closes it (well under
// a microsecond): a converter keeps state, and none is shared between
// threads or kept past the call.
bool convertWholeGbk(std::string_view gbk, std::string* out) {
    IconvConverter converter("UTF-8", "GBK");
    // A GBK character of two bytes is at most three bytes of UTF-8.
    return convertAll(&converter, gbk, gbk.size() * 3 / 2 + 4, out);
}

bool convertUtf8ToGbk(std::string_view utf8, std::string* out) {
    IconvConverter converter("GBK", "UTF-8");
    // No character takes more bytes in GBK than in UTF-8.
    return convertAll(&converter, utf8, utf8.size() + 4, out);
}
