/*
 * Splits at each LF and drops one CR before it. A final LF adds no empty line, so "a\nb\n" gives
 * two lines, and empty bytes give none.
 */
#include "audit/output/file_lines.h"

std::vector<std::string_view> fileLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}
