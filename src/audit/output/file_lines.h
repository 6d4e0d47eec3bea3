// A file's lines as an editor counts them, for the reports that show a
// file line by line.
#pragma once

#include <string_view>
#include <vector>

// The lines of bytes without their line ends (a CR before the LF
// included); line n of the file is element n - 1.
std::vector<std::string_view> fileLines(std::string_view bytes);
