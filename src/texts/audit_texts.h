// The texts only the staff's tool uses; those both tools print are in
// texts.h.
#pragma once

// Bytes that make a marker look right to a reader but not to the check,
// which the staff's template check points out: full-width brackets and
// colon and less-than sign in GBK and in UTF-8, and the word 字符 of the slot clause in UTF-8.
inline constexpr char kFullWidthOpenBracketGbk[] = "\xa3\xa8";    // （
inline constexpr char kFullWidthCloseBracketGbk[] = "\xa3\xa9";   // ）
inline constexpr char kFullWidthColonGbk[] = "\xa3\xba";          // ：
inline constexpr char kFullWidthOpenBracketUtf8[] = "\xef\xbc\x88";
inline constexpr char kFullWidthCloseBracketUtf8[] = "\xef\xbc\x89";
inline constexpr char kFullWidthColonUtf8[] = "\xef\xbc\x9a";
inline constexpr char kFullWidthLessThanGbk[] = "\xa3\xbc";        // ＜
inline constexpr char kFullWidthLessThanUtf8[] = "\xef\xbc\x9c";
inline constexpr char kCharactersWordUtf8[] = "\xe5\xad\x97\xe7\xac\xa6";  // 字符
