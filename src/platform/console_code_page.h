// The code page a Windows console shows output in, switched for as long as
// the process runs. Platform code (console_code_page_windows.cpp; there is
// no code page elsewhere: console_code_page_posix.cpp does nothing).
#pragma once

// Makes the console of standard output show codePage (936: GBK; 65001:
// UTF-8) from now on. The code page it had is given back when the process
// ends, whether by exit or by Ctrl-C, Ctrl-Break or a closed console
// window. Returns whether the console shows codePage now; false where
// standard output is no console.
bool useConsoleOutputCodePage(unsigned codePage);
