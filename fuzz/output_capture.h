// Standard output held in memory for a fuzz target: the tool prints its
// messages there, and the target compares them.
#pragma once

#include <string>

// Points file descriptor 1 at an anonymous in-memory file, once.
void startOutputCapture();

// Flushes stdout and returns everything written since the last call.
std::string takeCapturedOutput();
