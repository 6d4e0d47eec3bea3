// One file of a report folder, written whole.
#pragma once

#include <filesystem>
#include <string>

// Writes content whole to path; where it cannot, sets *failure (the first
// failure only) to a message naming the file as shownName and returns false.
bool writeReportFile(const std::filesystem::path& path, const std::string& shownName,
                     const std::string& content, std::string* failure);
