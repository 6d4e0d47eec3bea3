// Showing the tool's GBK texts readably at the terminal it runs in.
//
// A Windows console shows GBK when its output code page is 936; a Linux
// terminal nearly always expects UTF-8. Output that goes to a pipe or a
// file is never touched: it stays GBK, byte for byte. Platform code
// (terminal_text_posix.cpp, terminal_text_windows.cpp).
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
// written unchanged, never dropped. Control bytes (0x00 to 0x1F but tab
// and newline, and 0x7F) are shown as their Unicode control pictures
// (ESC as U+241B), and characters that steer a terminal or the order of
// text (C1 controls, bidirectional overrides) as "\u009b", so that no
// text read from a file can steer the terminal. gbk holds whole characters:
// a caller that writes a long text in pieces never ends one inside a
// character (gbkCharacterLength), lest two bytes passed unchanged meet.
void terminalTextWrite(FILE* out, const char* gbk, size_t length);

// Writes bytes that are shown as they came (typed paths), control bytes
// and steering characters shown as terminalTextWrite shows them.
void terminalPathWrite(FILE* out, const char* bytes, size_t length);

// Converts gbk into out (capacity bytes at most, never NUL-terminated) the
// same way, but for control bytes, which stay as they are; returns the
// number of bytes stored. Returns 0 where no converter exists.
size_t convertGbkToUtf8(const char* gbk, size_t length, char* out,
                        size_t capacity);

// Whether a locale setting (the value of LC_ALL, LC_CTYPE or LANG) names
// UTF-8 as its character set: the part after the '.' and before any '@',
// or the whole value when it has no '.', is "UTF-8" or "utf8" in any case.
bool localeNameSaysUtf8(const char* value);
