// The console dialogue and the run cycle of the tool.
#pragma once

// The entry point's whole work; returns the exit status: 0 when the
// examinee quits after a run, 1 after a file that could not be opened or
// created. With exactly two arguments (argumentCount 3) they are the
// template and answer paths and nothing is asked.
int runDriver(int argumentCount, char* const* arguments);

// Drops the rest of the line last typed, then reads one character; returns
// it, or -1 at the end of input.
int waitForKey();
