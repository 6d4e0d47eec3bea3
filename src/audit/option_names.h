// Command-line arguments that read as options but are files' names: a
// submission named --csv=b.c, met by the shell's *, must never become an
// option.
#pragma once

// The first of argv[1..argc-1] before a "--" that reads as an option (it
// begins with '-' and is not "-" alone) and also names an existing entry
// (a symbolic link counts, wherever it points); nullptr where there is none.
const char* optionNamingAnEntry(int argc, char** argv);
