// A plain, unhurried model of how the tool reads a file, for the fuzz
// targets to hold the tool's fast reader against.
#pragma once

#include <string>
#include <vector>

// Text mode: the data ends at the first Ctrl-Z, and each CR LF pair is one
// newline; every other byte stays as it is.
std::string translateTextMode(const std::string& bytes);

// Text cut after each newline, the last piece being whatever follows the
// last newline (no piece when nothing does).
std::vector<std::string> splitAfterNewlines(const std::string& text);

// One line as the check-and-mask pass reads it.
struct PassLine {
    std::string buffer;  // indentation and text, trailing blanks removed
    size_t textStart;    // where the text begins after the indentation
};

// The lines the pass sees in a file's bytes: pieces of at most 998 bytes
// up to and including a newline, each cut at its first NUL byte (the
// newline behind a NUL is gone too) and stripped of the blanks at its end.
std::vector<PassLine> passLines(const std::string& bytes);
