#include "audit/analysis/file_flags.h"

#include <algorithm>

#include "audit/analysis/text_encoding.h"
#include "check/pass.h"

namespace {

// The first line where a byte of raw is a NUL, a Ctrl-Z with more after it,
// the first byte of a line over the reader's limit, and so on. Lines are
// counted only for the flags there are: most files have none.
void addLineFlags(std::string_view raw, std::vector<Flag>* flags) {
    auto add = [&](FlagKind kind, size_t offset) {
        int line = 1 + static_cast<int>(std::count(raw.begin(), raw.begin() + offset, '\n'));
        flags->push_back({kind, line});
    };
    size_t nul = raw.find('\0');
    if (nul != std::string_view::npos) add(FlagKind::kNul, nul);
    size_t controlZ = raw.find('\x1a');
    if (controlZ != std::string_view::npos && controlZ + 1 < raw.size())
        add(FlagKind::kControlZ, controlZ);
    // Lines in text mode: a CR before the LF does not count toward it.
    std::string_view visible = raw.substr(0, controlZ);
    size_t lineStart = 0;
    while (lineStart < visible.size()) {
        size_t newline = visible.find('\n', lineStart);
        size_t end = newline == std::string_view::npos ? visible.size() : newline;
        size_t length = end - lineStart;
        if (newline != std::string_view::npos) {
            if (length > 0 && visible[end - 1] == '\r') --length;
            ++length;  // the newline is read with the line
        }
        if (length > static_cast<size_t>(kLineReadLimit)) {
            add(FlagKind::kLongLine, lineStart);
            break;
        }
        if (newline == std::string_view::npos) break;
        lineStart = newline + 1;
    }
    // invalid-gbk is kept for bytes that nothing else explains: a file that
    // reads as UTF-8 is flagged utf8 alone, and a byte-order mark is the bom
    // flag's, also before GBK text.
    bool utf8 = isValidUtf8(raw);
    bool byteOrderMark = raw.substr(0, 3) == "\xEF\xBB\xBF";
    size_t multibyte = utf8 ? firstMultibyteUtf8(raw) : std::string_view::npos;
    size_t afterMark = byteOrderMark ? 3 : 0;
    size_t invalidGbk = utf8 ? std::string_view::npos : firstInvalidGbkByte(raw.substr(afterMark));
    if (invalidGbk != std::string_view::npos) add(FlagKind::kInvalidGbk, afterMark + invalidGbk);
    if (multibyte != std::string_view::npos) add(FlagKind::kUtf8, multibyte);
    if (byteOrderMark) add(FlagKind::kByteOrderMark, 0);
    // The first line end of the other kind than the file's first.
    int firstKind = 0;  // 1: CR LF, 2: LF alone
    for (size_t i = visible.find('\n'); i != std::string_view::npos; i = visible.find('\n', i + 1)) {
        int kind = i > 0 && visible[i - 1] == '\r' ? 1 : 2;
        if (firstKind == 0) {
            firstKind = kind;
        } else if (kind != firstKind) {
            add(FlagKind::kMixedLineEnds, i);
            break;
        }
    }
}

// Says how long a line may be before the check reads it in pieces.
const std::string kLongLineMeaning =
    "A line over " + std::to_string(kLineReadLimit) +
    " bytes: the examinee's tool reads it in pieces, each counted as a line, so its line numbers "
    "and lengths are not an editor's.";

}  // namespace

const char* flagName(FlagKind kind) {
    switch (kind) {
    case FlagKind::kNul: return "nul";
    case FlagKind::kControlZ: return "ctrl-z";
    case FlagKind::kLongLine: return "long-line";
    case FlagKind::kInvalidGbk: return "invalid-gbk";
    case FlagKind::kUtf8: return "utf8";
    case FlagKind::kByteOrderMark: return "bom";
    case FlagKind::kMixedLineEnds: return "mixed-line-ends";
    case FlagKind::kEmpty: return "empty";
    }
    return "?";
}

const char* flagMeaning(FlagKind kind) {
    switch (kind) {
    case FlagKind::kNul:
        return "A NUL byte: the examinee's tool stops reading its line there, so what follows on that "
               "line is neither checked nor shown to the examinee; code can hide there.";
    case FlagKind::kControlZ:
        return "A Ctrl-Z followed by more bytes: the examinee's tool takes it for the end of the file, so "
               "everything after it goes unchecked.";
    case FlagKind::kLongLine:
        return kLongLineMeaning.c_str();
    case FlagKind::kInvalidGbk:
        return "Bytes that are no GBK characters: the file is damaged or partly in another encoding, and "
               "the exam system may show them garbled.";
    case FlagKind::kUtf8:
        return "The file reads as UTF-8, not GBK: an editor re-saved it, so its Chinese text is in other "
               "bytes than the template's.";
    case FlagKind::kByteOrderMark:
        return "A UTF-8 byte-order mark: three bytes before the first line that an editor does not show "
               "but the exam system reads.";
    case FlagKind::kMixedLineEnds:
        return "CR LF and LF line ends in one file: text pasted from elsewhere or edited with another tool.";
    case FlagKind::kEmpty:
        return "The file has no bytes at all: nothing was handed in, or the file was emptied.";
    }
    return "";
}

std::vector<Flag> findFlags(std::string_view raw) {
    std::vector<Flag> flags;
    if (raw.empty()) {
        flags.push_back({FlagKind::kEmpty, 0});
        return flags;
    }
    addLineFlags(raw, &flags);
    return flags;
}

