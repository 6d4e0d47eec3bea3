// Showing the tool's GBK texts readably at the terminal it runs in.
//
// A Windows console shows GBK when its output code page is 936; a Linux
// terminal nearly always expects UTF-8. Output that goes to a pipe or a
// file is never touched: it stays GBK, byte for byte.
#pragma once

#include <cstddef>
#include <cstdio>

// Looks at standard output once. Returns whether it is a terminal.
// On Windows a console with another code page is switched to 936 until
// the process ends.
bool terminalTextStart();

// Whether GBK texts are converted as they are written (a UTF-8 terminal).
bool terminalTextNeedsConversion();

// Turns the conversion on or off whatever the terminal; for tests.
void terminalTextSetConversion(bool enabled);

// Writes GBK bytes converted to UTF-8; a sequence that is not valid GBK is
// written unchanged, never dropped.
void terminalTextWrite(FILE* out, const char* gbk, size_t length);

// Converts gbk into out (capacity bytes at most, never NUL-terminated) the
// same way and returns the number of bytes stored; for tests and callers
// that hold the text themselves. Returns 0 where no converter exists.
size_t convertGbkToUtf8(const char* gbk, size_t length, char* out,
                        size_t capacity);
