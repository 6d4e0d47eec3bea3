// The comparison of two text files that FC /N /W makes on Windows, done in
// this process where the platform has no FC, with FC's report.
#pragma once

#include <cstdint>

// Compares the two files line by line, blanks compressed, and prints the
// report: the files' names, then either "no differences" or each block of
// differing lines with its context and line numbers. A file that cannot be
// read, or that would take more than budget bytes of memory to compare
// (see text_comparison.h), gives one line saying it cannot be opened.
// Throws nothing.
void printFileComparison(const char* firstPath, const char* secondPath, uint64_t budget);

// The same within the process's comparison budget.
void printFileComparison(const char* firstPath, const char* secondPath);

// The comparison of the template with the masked copy that this program
// wrote in text mode (createMaskedFile), as FC makes it on Windows: the
// template read in text mode; the masked copy as exactly the text that was
// written, as FC sees it there once each CR LF that a newline became is
// read back as one (see kTextWritesCrLf). A CR that stood alone before a
// line end in the answer stays a byte of its line: "return 0;" followed by
// CR CR LF is not "return 0;". Throws nothing.
void printMaskedCopyComparison(const char* templatePath, const char* maskedPath, uint64_t budget);

// The same within the process's comparison budget.
void printMaskedCopyComparison(const char* templatePath, const char* maskedPath);
