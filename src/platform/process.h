// What the process sets up for itself before anything else runs. Platform
// code (process_posix.cpp, process_windows.cpp).
#pragma once

// Makes a write that fails (into a closed pipe, past a file size limit)
// fail as a write, instead of ending the process before it has cleaned up.
void keepRunningWhenWritesFail();

// Whether standard output, standard error, is a terminal.
bool standardOutputIsTerminal();
bool standardErrorIsTerminal();

// Makes a console that standard output is show UTF-8 until the process
// ends (Windows; elsewhere the terminal's locale decides).
void showUtf8AtConsole();

// Gives standard input, output and error that were closed when the process
// started something harmless to stand on (/dev/null), so that no file the
// process opens takes their place; returns whether standard output was
// closed: whatever is written to it then is lost.
bool guardStandardStreams();
