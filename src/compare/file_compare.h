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
