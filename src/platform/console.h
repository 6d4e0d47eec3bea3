// The console: everything the tool shows goes to standard output through
// these functions, and everything it asks for comes from standard input.
//
// Two kinds of bytes are told apart on output: the tool's own texts (GBK),
// which a terminal of another character set needs converted, and bytes the
// user typed (paths), which are written back exactly as they came.
#pragma once

#include <cstdarg>
#include <cstddef>

// Sets up standard output; call once before anything is printed.
void consoleStart();

// Writes the tool's own GBK text.
void consoleWriteText(const char* text, size_t length);
void consoleWriteText(const char* text);

// Writes bytes the user typed, unchanged; at a terminal that gets converted
// text, control bytes show as pictures (see terminal_text.h).
void consoleWritePath(const char* path);

// Writes a GBK format: literal parts as text, "%d" (with an optional width,
// "%5d") as a decimal integer, "%s" as a typed path, "%%" as "%".
void consolePrint(const char* format, ...);
void consolePrintList(const char* format, va_list arguments);

// Hands everything printed so far to standard output.
void consoleFlush();

// Reads one line of at most size - 1 bytes, newline included, into buffer
// and terminates it with NUL (the C library's fgets). Returns false at end
// of input when nothing was read; buffer is then left as it was.
bool consoleReadLine(char* buffer, int size);

// Drops the rest of the line that standard input last delivered, if the
// tool stopped reading in its middle.
void consoleDiscardPendingLine();

// Reads one byte; returns it as an unsigned char value, or -1 at the end of
// input.
int consoleReadChar();
