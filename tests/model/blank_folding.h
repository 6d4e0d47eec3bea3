// Lines as the comparison sees them, written independently of the comparer.
#pragma once

#include <string>
#include <string_view>

// The line with no blanks (space, tab) at either end and one space for
// each run of blanks inside.
std::string foldBlanks(std::string_view line);
