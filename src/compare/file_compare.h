// The comparison of two text files that FC /N /W makes on Windows, done in
// this process where the platform has no FC, with FC's report.
#pragma once

// Compares the two files line by line, blanks compressed, and prints the
// report: the files' names, then either "no differences" or each block of
// differing lines with its context and line numbers. A file that cannot be
// read gives one line saying so.
void printFileComparison(const char* firstPath, const char* secondPath);
