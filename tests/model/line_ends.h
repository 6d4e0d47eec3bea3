// Texts with the line ends a Windows build writes.
#pragma once

#include <string>

// text with each newline preceded by a carriage return.
std::string withCrLf(const std::string& text);

// Where two texts part, with a little context on each side, for a failure
// message that does not print megabytes; empty when they are equal.
std::string firstDifference(const std::string& actual, const std::string& expected);
