// Typed paths in the form consoles paste them: a path dragged into the
// console, or pasted, comes in quotation marks when it holds a blank.
#pragma once

// Takes one pair of enclosing quotation marks, and the blanks (space, tab)
// around them, off path, a NUL-terminated typed line without its newline:
// "D:\a b\t.c" becomes D:\a b\t.c. Unless its first and last non-blank
// bytes are two of the same pasting mark, the line is left exactly as
// typed, blanks included. Only ever shortens path, in place.
void takePastedPath(char* path);

// Whether the consoles of this platform put a pasted path in mark: double
// quotation marks everywhere, single ones on Linux terminals only. Platform
// code (pasted_quotes_posix.cpp, pasted_quotes_windows.cpp).
bool isPastingQuote(char mark);
