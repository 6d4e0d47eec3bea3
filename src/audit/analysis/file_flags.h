// The flags of a file: what the examinee's tool cannot see in it, or sees
// otherwise than an editor does, each with the first line where it occurs,
// and the one wording of each for every report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the check cannot see in a file, or sees otherwise than an editor.
enum class FlagKind {
    kNul,             ///< a NUL byte: the rest of its line is invisible to the check
    kControlZ,        ///< a Ctrl-Z followed by more data: the rest is invisible
    kLongLine,        ///< a line over kLineReadLimit bytes: the check reads it in pieces
    kInvalidGbk,      ///< bytes that are not GBK
    kUtf8,            ///< the file reads as UTF-8 (an editor re-saved it)
    kByteOrderMark,   ///< a UTF-8 byte-order mark
    kMixedLineEnds,   ///< CR LF and LF line ends both
    kEmpty,           ///< no bytes at all
};

struct Flag {
    FlagKind kind;
    int line;  ///< the first line where it occurs; 0 where no line does
};

// The flag's name in reports: "nul", "ctrl-z", "long-line", ...
const char* flagName(FlagKind kind);

// What a flag means and why it matters, in a sentence: the one wording of
// it for every report.
const char* flagMeaning(FlagKind kind);

// Every flag, in the order reports list them.
constexpr FlagKind kEveryFlag[] = {FlagKind::kNul,         FlagKind::kControlZ, FlagKind::kLongLine,
                                   FlagKind::kInvalidGbk,  FlagKind::kUtf8,     FlagKind::kByteOrderMark,
                                   FlagKind::kMixedLineEnds, FlagKind::kEmpty};

// The flags of raw bytes, each with the first line where it occurs.
std::vector<Flag> findFlags(std::string_view raw);
