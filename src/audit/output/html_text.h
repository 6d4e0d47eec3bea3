// Text for the HTML report. Every byte from a submission, a template or a
// file name is hostile: it leaves these functions escaped, its control
// bytes as pictures, characters that would reorder the page's text
// escaped, and bytes that are no character as \xNN in their own style.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audit/analysis/character_diff.h"

// Text escaped for HTML, in content and in attribute values alike.
std::string escapeHtml(std::string_view utf8);
void appendEscaped(std::string* html, std::string_view utf8);

// Escaped UTF-8 with control bytes (tab and newline too) as their
// pictures and characters that steer how text is shown as \u202e: a page
// shows none of them, a NUL it would drop, and a right-to-left override
// would reorder the line.
void appendVisible(std::string* html, std::string_view utf8);

// A line of a file (GBK, or UTF-8 where the file reads so) as HTML: tabs
// expanded to columns of eight, a column being a byte as the examinee's
// tool counts it; otherwise as appendVisible, with bytes that do not
// convert as \xNN in their own style.
std::string lineAsHtml(std::string_view bytes, bool utf8File);

// A line of code as written: as lineAsHtml, its indentation and blanks
// kept, and each tab shown as such (a span of class "tab" as wide as the
// tab reaches), so that a reformatting can be seen.
std::string codeLineAsHtml(std::string_view bytes, bool utf8File);

// The same with the changed stretches of the line (from diffCharacters)
// inside <tag> elements, tag being "del" or "ins". Blanks at either end of
// a stretch, or a stretch of blanks alone, are wrapped so that the page
// shows them (a space as ·, a tab as →) without changing the text.
std::string markedLineAsHtml(std::string_view bytes, bool utf8File,
                             const std::vector<ByteRange>& changed, const char* tag);

// A path as people read it (GBK names decoded), as HTML.
std::string pathAsHtml(const std::string& path);

// A path as the plain text a title holds: no markup, every byte that is no
// character as U+FFFD, control bytes as their pictures, escaped.
std::string pathAsPlainText(const std::string& path);
