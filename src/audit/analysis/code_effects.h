// What the examinee's code in a marked place can do to the fixed text
// around it as a compiler reads it, while the check, which reads lines,
// sees that text unchanged: join the next line to it, swallow it into a
// comment or a literal, redefine, include or switch it off with a
// preprocessor line, or split its own line with a lone CR.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "check/pass.h"

enum class CodeEffect {
    kSplice,          ///< ends in a backslash: the next line is joined to it
    kGbkSplice,       ///< ends in a GBK character whose second byte is a backslash
    kTrigraphSplice,  ///< ends in the trigraph ??/ (a backslash)
    kOpenComment,     ///< opens a comment that its place does not close
    kOpenLiteral,     ///< opens a string or character literal its line does not close
    kPreprocessor,    ///< a preprocessor line (#, %: or ??=)
    kLoneCarriageReturn,  ///< a CR, which a compiler reads as a line end
};

// A line of code with an effect.
struct CodeEffectFinding {
    CodeEffect effect;
    int32_t passLine;  ///< the pass's number of the line
};

// The watch over the code of one file, fed each CodeEvent in the order
// the pass tells them (see watchCode), then finished (finishCodeWatch).
struct CodeWatch {
    int32_t place = -1;         ///< the place of the last code seen
    int32_t line = 0;           ///< the pass line of the last code seen
    bool lineEndsInSplice = false;
    CodeEffect splice = CodeEffect::kSplice;
    bool inComment = false;     ///< a comment opened in this place goes on
    int32_t commentLine = 0;    ///< where it was opened
    std::vector<CodeEffectFinding> findings;
};

// Takes the code of a place (place: its number, counting markers in the
// file's order), as the pass tells it. A splice is found where the next
// line is not code of the same place: fixed text is joined to the code.
// Where another place's code comes between (a slot inside a region), what
// the first left open is found there: the marker between is fixed text.
// The code is read byte by byte, as a compiler that does not know GBK
// reads it. May throw std::bad_alloc.
void watchCode(CodeWatch* watch, int32_t place, const CodeEvent& event);

// The findings of the last place, once no more code comes.
void finishCodeWatch(CodeWatch* watch);

// The name reports use: "line-splice", "gbk-line-splice",
// "trigraph-line-splice", "open-comment", "open-literal",
// "preprocessor-line", "lone-cr".
const char* codeEffectName(CodeEffect effect);

// What it does to the fixed text, in a sentence without a full stop.
const char* codeEffectMeaning(CodeEffect effect);
