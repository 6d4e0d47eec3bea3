// The bytes `answer-audit template -o` writes: the distributable form in
// GBK, with the line ends the teacher's source has or asks for.
#pragma once

#include <string>

#include "audit/analysis/template_check.h"

enum class LineEndChoice {
    kAsSource,  ///< the source's; the more frequent where it mixes them
    kCrLf,
    kLf,
};

struct TemplateOutput {
    std::string bytes;
    bool crlf = false;               ///< its line ends are CR LF, else LF
    bool convertedFromUtf8 = false;  ///< the source was UTF-8 and is converted
    std::string lineEndsNote;        ///< how its line ends were chosen, in words
};

// Makes the output from a checked source. Returns false where the source is
// UTF-8 with a character that has no GBK form (its problems name them).
bool makeTemplateOutput(const TemplateCheck& check, LineEndChoice choice, TemplateOutput* output);
