#include <windows.h>

#include "platform/interrupted_file.h"

namespace {

// Read by the handler's thread: what the main program last armed.
const char* volatile armedPath = nullptr;

// Runs on a thread of its own when the console sends Ctrl-C, Ctrl-Break or
// a close: removes the armed file, then lets the handlers registered
// before it (the console's code page) and the default, ending the
// process, go on.
BOOL WINAPI onConsoleControl(DWORD) {
    const char* path = armedPath;
    if (path != nullptr) DeleteFileA(path);
    return FALSE;
}

}  // namespace

void removeFileIfInterrupted(const char* path) {
    static bool installed = false;
    if (!installed) installed = SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0;
    armedPath = path;
}

void forgetInterruptedFile() { armedPath = nullptr; }
