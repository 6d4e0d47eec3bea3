// A count and its noun in the human output, agreeing: "1 submission",
// "0 submissions", "2 pairs".
#pragma once

#include <cstddef>
#include <string>

// singular for a count of 1, else plural.
const char* nounFor(size_t count, const char* singular, const char* plural);

// The count in digits, a space and the noun that agrees with it.
std::string counted(size_t count, const char* singular, const char* plural);

// A number with its thousands set apart: 4,521.
std::string countText(size_t count);
