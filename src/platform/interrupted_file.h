// A file that is only wanted while the program runs (the examinee's
// masked copy): removed if the program is ended by a signal (any whose
// default action ends it and that the program does not ignore: Ctrl-C,
// Ctrl-\, SIGTERM, SIGHUP, SIGUSR1, SIGALRM, an abort, a bad address...;
// on Windows Ctrl-C, Ctrl-Break and a closed console window), which then
// ends as that signal ends programs. SIGKILL cannot be caught. Platform
// code (interrupted_file_posix.cpp, interrupted_file_windows.cpp).
#pragma once

// From now on an interrupt removes path (a NUL-terminated string that must
// stay valid and unchanged until forgetInterruptedFile). One file at a time.
void removeFileIfInterrupted(const char* path);

// An interrupt from now on removes nothing: the file is gone or is kept.
void forgetInterruptedFile();
