#include "audit/analysis/code_effects.h"

#include <cassert>

#include "platform/gbk_bytes.h"
#include "platform/text_bytes.h"

namespace {

void add(CodeWatch* watch, CodeEffect effect, int32_t line) {
    watch->findings.push_back({effect, line});
}

// The splice a line of code ends in, if any: a backslash, blanks and CRs
// after it allowed (compilers take "\ " at a line's end for a splice).
bool endsInSplice(std::string_view code, CodeEffect* splice) {
    while (!code.empty() && (isBlank(code.back()) || code.back() == '\r')) code.remove_suffix(1);
    if (code.size() >= 3 && code.substr(code.size() - 3) == "?""?/") {
        *splice = CodeEffect::kTrigraphSplice;
        return true;
    }
    if (code.empty() || code.back() != '\\') return false;
    // Whether, read as GBK, the backslash is the second byte of a character.
    bool trailByte = false;
    for (size_t at = 0; at < code.size();) {
        size_t length = gbkCharacterLength(code.data() + at, code.size() - at);
        if (at + length == code.size()) trailByte = length == 2;
        at += length;
    }
    *splice = trailByte ? CodeEffect::kGbkSplice : CodeEffect::kSplice;
    return true;
}

bool startsPreprocessorLine(std::string_view code) {
    return code.substr(0, 1) == "#" || code.substr(0, 2) == "%:" || code.substr(0, 3) == "?""?=";
}

// Reads the code as a compiler does, byte by byte: comments, and literals,
// which end with the line. Notes a comment left open in the watch, and a
// literal left open as a finding.
void scan(CodeWatch* watch, std::string_view code, int32_t line) {
    char quote = 0;
    for (size_t at = 0; at < code.size(); ++at) {
        char c = code[at];
        char next = at + 1 < code.size() ? code[at + 1] : '\0';
        if (watch->inComment) {
            if (c == '*' && next == '/') {
                watch->inComment = false;
                ++at;
            }
        } else if (quote != 0) {
            if (c == '\\')
                ++at;
            else if (c == quote)
                quote = 0;
        } else if (c == '/' && next == '*') {
            watch->inComment = true;
            watch->commentLine = line;
            ++at;
        } else if (c == '/' && next == '/') {
            return;  // the rest of the line: a splice there is found as one
        } else if (c == '"' || c == '\'') {
            quote = c;
        }
    }
    if (quote != 0) add(watch, CodeEffect::kOpenLiteral, line);
}

// The end of the place watched: its last line's splice, and its comment.
void finishPlace(CodeWatch* watch) {
    if (watch->lineEndsInSplice) add(watch, watch->splice, watch->line);
    if (watch->inComment) add(watch, CodeEffect::kOpenComment, watch->commentLine);
    watch->lineEndsInSplice = false;
    watch->inComment = false;
}

}  // namespace

void watchCode(CodeWatch* watch, int32_t place, const CodeEvent& event) {
    assert(place >= 0);  // code comes after its place's marker
    std::string_view code(event.text, event.length);
    const bool samePlace = place == watch->place;
    const bool piece = samePlace && event.lineNumber == watch->line;  // more of the same line
    if (!samePlace) {
        finishPlace(watch);
    } else if (!piece && watch->lineEndsInSplice) {
        // Joined to the next line: fixed text only where that is not code.
        if (event.lineNumber != watch->line + 1) add(watch, watch->splice, watch->line);
        watch->lineEndsInSplice = false;
    }
    watch->place = place;
    watch->line = event.lineNumber;
    if (!piece && startsPreprocessorLine(code)) add(watch, CodeEffect::kPreprocessor, event.lineNumber);
    if (code.find('\r') != std::string_view::npos)
        add(watch, CodeEffect::kLoneCarriageReturn, event.lineNumber);
    scan(watch, code, event.lineNumber);
    // The code before an inline slot's marker is followed by the marker.
    watch->lineEndsInSplice = event.kind != kInlineSlotCode && endsInSplice(code, &watch->splice);
}

void finishCodeWatch(CodeWatch* watch) {
    finishPlace(watch);
    watch->place = -1;
}

const char* codeEffectName(CodeEffect effect) {
    switch (effect) {
    case CodeEffect::kSplice: return "line-splice";
    case CodeEffect::kGbkSplice: return "gbk-line-splice";
    case CodeEffect::kTrigraphSplice: return "trigraph-line-splice";
    case CodeEffect::kOpenComment: return "open-comment";
    case CodeEffect::kOpenLiteral: return "open-literal";
    case CodeEffect::kPreprocessor: return "preprocessor-line";
    case CodeEffect::kLoneCarriageReturn: return "lone-cr";
    }
    return "?";
}

const char* codeEffectMeaning(CodeEffect effect) {
    switch (effect) {
    case CodeEffect::kSplice:
        return "the code ends in a backslash, a line splice: a compiler joins the next line, fixed text, to it";
    case CodeEffect::kGbkSplice:
        return "the code ends in a GBK character whose second byte is a backslash (0x5C): a compiler that "
               "reads bytes takes it for a line splice and joins the next line, fixed text, to it";
    case CodeEffect::kTrigraphSplice:
        return "the code ends in the trigraph ?""?/, a backslash: a compiler that reads trigraphs joins the "
               "next line, fixed text, to it";
    case CodeEffect::kOpenComment:
        return "a comment opened here is not closed in its place: a compiler reads the fixed text after it "
               "as comment";
    case CodeEffect::kOpenLiteral:
        return "a string or character literal opened here is not closed on its line: a compiler reads the "
               "rest differently from the check";
    case CodeEffect::kPreprocessor:
        return "a preprocessor line in a marked place: it can redefine, include or switch off the fixed text";
    case CodeEffect::kLoneCarriageReturn:
        return "a lone CR, which a compiler reads as a line end: what follows it is a line of its own that "
               "the check does not see as one";
    }
    return "";
}
