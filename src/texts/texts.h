// The tool's fixed texts: console messages, marker literals and limit
// patterns. All are GBK (code page 936) byte strings, defined once in
// texts.cpp and used as they stand.
#pragma once

// Driver dialogue.
extern const char kTemplatePathPrompt[];
extern const char kAnswerPathPrompt[];
extern const char kTemplateOpenFailed[];
extern const char kAnswerOpenFailed[];
extern const char kMaskedCreateFailed[];
extern const char kLimitCheckHeading[];
extern const char kClosingPrompt[];
extern const char kRepeatSeparator[];

// Appended to the answer path to name the masked copy. Defined here so
// that the room it takes is known where paths are sized.
inline constexpr char kMaskedPathSuffix[] = ".skip";

// Violation messages; the first argument is always the line number.
extern const char kAfterEndError[];
extern const char kTooManyLinesError[];
extern const char kLineTooLongError[];

// Marker literals, matched byte for byte in a line's text. Defined here so
// that their lengths are known where they are matched.
inline constexpr char kEndMarker[] = "/* Program End";
inline constexpr char kSlotMarker[] = "/* userCode";
inline constexpr char kRegionBeginMarker[] = "/* User Code Begin";
inline constexpr char kRegionEndMarker[] = "/* User Code End";

// Limit clauses, read with the tool's own scanner.
extern const char kSlotClausePattern[];
extern const char kRegionClausePattern[];

// Thirty underscores: stands for a slot's code in the masked copy.
inline constexpr char kPlaceholder[] = "______________________________";

// Comparison: verdict and heading, and the command line's start.
extern const char kNoLimitExceeded[];
// FC numbers the lines (/N) and compresses blanks (/W).
inline constexpr char kCompareCommandStart[] = "FC /N /W ";

// The built-in comparer's report, in the form of FC on a Chinese Windows.
extern const char kCompareComparing[];
extern const char kCompareNoDifferences[];
extern const char kCompareCannotOpen[];
extern const char kCompareBlockMark[];
extern const char kCompareBlockEnd[];
extern const char kCompareLineNumber[];
