// The wording of the examinee's tool's dialogue, in UTF-8, for tests to
// make the GBK bytes they expect (with gbk()) without taking the tool's
// own texts.
#pragma once

#include <string>

extern const char kTemplatePromptWording[];
extern const char kAnswerPromptWording[];
extern const char kTemplateFailureWording[];  // %s: the path
extern const char kAnswerFailureWording[];
extern const char kMaskedFailureWording[];
extern const char kClosingPromptWording[];
extern const char kComparingWording[];        // %s: the two paths
extern const char kNoDifferencesWording[];
extern const char kCannotOpenWording[];       // %s: the path

// The heading of the check, and the verdict with the comparison's heading.
std::string limitHeadingWording();
std::string verdictWording();
