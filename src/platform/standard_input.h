// Standard input a byte at a time in text mode, as the Windows C runtime
// gives it: a CR LF pair is one newline, a lone CR an ordinary byte, and
// the first Ctrl-Z ends the input for good. Platform code
// (standard_input_posix.cpp, standard_input_windows.cpp).
#pragma once

// Returns the next byte as an unsigned char value, or -1 at the end.
int readStandardInputChar();
