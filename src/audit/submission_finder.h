// Finding the submissions among the paths staff name: files as named,
// folders searched through, in the order of their paths' bytes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_identity.h"

// Which files in a folder count as submissions.
struct FinderRules {
    std::string extension;  ///< with its dot; matched in any letter case; empty: every file
    std::string glob;       ///< when not empty, matched against file names instead
    std::vector<FileIdentity> excluded;  ///< never audited: the template, the reports
};

// A walk through the arguments for submissions, one at a time: a file
// counts whatever its name (unless excluded), a folder is searched
// recursively without following symbolic links, and in it files whose
// name ends in .skip never count. The paths come sorted by their bytes.
// With one argument the walk holds no more than the folder it is in; with
// several it gathers them all first, since one may lie inside another.
class SubmissionWalk {
public:
    SubmissionWalk(const std::vector<std::string>& arguments, FinderRules rules);
    ~SubmissionWalk();

    // The next submission's path; false when there is none left.
    bool next(std::string* path);

    const std::vector<std::string>& problems() const { return problems_; }  ///< folders not searched
    int skippedLinks() const { return skippedLinks_; }    ///< links met in folders, not followed
    int excludedFiles() const { return excludedFiles_; }  ///< the template or a report met

private:
    struct Frame;
    bool nextInFolders(std::string* path);
    void enter(const std::string& folder);
    bool excluded(const std::string& path);
    bool counts(const std::string& name) const;

    FinderRules rules_;
    std::vector<Frame> frames_;       ///< the folders being walked, innermost last
    std::string pendingFile_;         ///< a file argument not yet handed out
    std::vector<std::string> gathered_;  ///< several arguments: every path, sorted
    size_t nextGathered_ = 0;
    bool gathering_ = false;
    std::vector<std::string> problems_;
    int skippedLinks_ = 0;
    int excludedFiles_ = 0;
};

// Whether name matches a shell pattern of *, ? and [...] ([!...] negated).
bool globMatches(const std::string& pattern, const std::string& name);
