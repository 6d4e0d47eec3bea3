// What the staff's tool does when it is interrupted (Ctrl-C, SIGTERM; on
// Windows also Ctrl-Break and a closed console): it removes what it was
// writing, so that an interrupted run leaves no half report and every
// earlier report as it was, then ends as interrupted programs do. Platform
// code (interruption_posix.cpp, interruption_windows.cpp).
#pragma once

#include <string>

// Catches interrupts from now on; call before any other thread starts.
void catchInterrupts();

// Paths to remove, files or whole folders, if an interrupt comes; safe on
// any thread. An interrupt that comes while cleanup runs waits for it.
void removeOnInterrupt(const std::string& path);
void keepOnInterrupt(const std::string& path);

// Runs while an interrupt is handled: removes every path given, a folder
// first renamed aside so that nothing more is written into it. Shared by
// the platform files.
void removeInterruptedWork();
