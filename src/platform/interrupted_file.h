// A file that is only wanted while the program runs (the examinee's
// masked copy): removed if the program is interrupted (Ctrl-C, SIGTERM,
// SIGHUP; on Windows also Ctrl-Break and a closed console window), which
// then ends as interrupted programs do. Platform code
// (interrupted_file_posix.cpp, interrupted_file_windows.cpp).
#pragma once

// From now on an interrupt removes path (a NUL-terminated string that must
// stay valid and unchanged until forgetInterruptedFile). One file at a time.
void removeFileIfInterrupted(const char* path);

// An interrupt from now on removes nothing: the file is gone or is kept.
void forgetInterruptedFile();
