// Finding the submissions among the paths staff name: files as named,
// folders searched through.
#pragma once

#include <string>
#include <vector>

#include "platform/file_identity.h"

// Which files in a folder count as submissions.
struct FinderRules {
    std::string extension;  ///< with its dot; matched in any letter case; empty: every file
    std::string glob;       ///< when not empty, matched against file names instead
    std::vector<FileIdentity> excluded;  ///< never audited: the template, the reports
};

struct FoundSubmissions {
    std::vector<std::string> paths;     ///< sorted by their bytes
    std::vector<std::string> problems;  ///< folders that could not be searched, and the like
    int skippedLinks = 0;               ///< symbolic links met in folders, not followed
    int excludedFiles = 0;              ///< the template or a report met in a folder
};

// Searches arguments: a file counts whatever its name (unless excluded),
// a folder is searched recursively without following symbolic links, and
// in it files whose name ends in .skip never count.
FoundSubmissions findSubmissions(const std::vector<std::string>& arguments,
                                 const FinderRules& rules);

// Whether name matches a shell pattern of *, ? and [...] ([!...] negated).
bool globMatches(const std::string& pattern, const std::string& name);
