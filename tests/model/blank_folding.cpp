/*
 * Folds blanks by copying each run of non-blank bytes, skipping the spaces and tabs between runs.
 */
#include "blank_folding.h"

std::string foldBlanks(std::string_view line) {
    std::string folded;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        size_t end = line.find_first_of(" \t", i);
        if (end == std::string_view::npos) end = line.size();
        // A separator goes only between words, so both ends stay bare.
        if (!folded.empty()) folded += ' ';
        folded.append(line.substr(i, end - i));
        i = end;
    }
    return folded;
}
