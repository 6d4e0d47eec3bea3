// Bytes from files and paths made into UTF-8 for reports.
#pragma once

#include <string>
#include <string_view>

// A line of a file as UTF-8: converted from GBK, or kept where the file
// reads as UTF-8; a byte that does not convert becomes U+FFFD, and *exact
// (when given) tells whether any did.
std::string readableLine(std::string_view bytes, bool utf8File, bool* exact = nullptr);

// A path as a person reads it, in UTF-8 but for bytes that are no
// character: each part between separators kept where it is UTF-8, decoded
// where it reads as GBK (names from a zip made on Chinese Windows), else
// left as it is.
std::string decodedPath(const std::string& path);

// A path as valid UTF-8: decodedPath, a byte that is still not UTF-8 as
// U+FFFD; *exact (when given) tells whether these are the path's own bytes.
std::string readablePath(const std::string& path, bool* exact = nullptr);

// Text for people to read, wherever it is written: a terminal, or a pipe
// or file that tee, less or cat show on one later. Control bytes (tab and
// newline too: a report line stays one line) as their Unicode pictures,
// characters that steer a terminal or reorder text (C1 controls,
// bidirectional overrides) as \u009b, and bytes that are not UTF-8 as
// \xNN, so that nothing in a path or a line can steer a terminal.
std::string terminalSafe(std::string_view utf8);
