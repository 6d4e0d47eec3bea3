// Finding the submissions among the paths staff name: files as named,
// folders searched through, in the order of their paths' bytes; and every
// other file met in the folders named with the reason it is skipped.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_identity.h"

// Which files in a folder count as submissions.
struct FinderRules {
    /// Name endings that count, lower case with their dot, matched in any
    /// letter case; empty: every file counts.
    std::vector<std::string> extensions;
    /// When not empty, a name counts when it matches any of these instead.
    std::vector<std::string> globs;
    /// Files and folders neither audited, nor named, nor entered: the
    /// template and the reports.
    std::vector<FileIdentity> excluded;
};

// The rules for a template at templatePath: the C and C++ source endings
// (.c .cc .cpp .cxx .c++) for a C or C++ template, else the template's own
// ending; or the globs, when any are given.
FinderRules rulesForTemplate(const std::string& templatePath, std::vector<std::string> globs);

// Why a file of this name, met in a folder, is no submission; "" where it
// is one by the rules.
std::string skipReasonFor(const FinderRules& rules, const std::string& name);

// A file the walk met: a submission to audit, or one it skips and why.
struct FoundFile {
    FoundFile() = default;
    FoundFile(std::string atPath, std::string reason)
        : path(std::move(atPath)), skipReason(std::move(reason)) {}

    std::string path;
    std::string skipReason;  ///< empty: a submission
    /// What stood at path when it was found, for the reader to read only
    /// that file; none for an argument that named no file then.
    bool seenChecked = false;
    SeenFile seen;
};

// A walk through the arguments for submissions, one at a time. A file
// argument counts whatever its name (unless excluded); a folder is searched
// recursively; a symbolic link, given or found, is never followed but
// skipped; in folders, a file that does not count by the rules, a file
// whose name ends in .skip (a masked copy) and anything but a plain file
// are skipped. Each submission comes with what was seen at its path when
// it was found (its identity; in folders, a plain file, or unknown where
// it was gone by then), so that another file put there later is never
// read in its stead. The paths come sorted by their bytes. With one argument the
// walk holds no more than the folder it is in; with several it gathers
// them all first, since one may lie inside another, and takes a file named
// by several spellings (s/a.c, ./s/a.c, its absolute path) once.
class SubmissionWalk {
public:
    SubmissionWalk(const std::vector<std::string>& arguments, FinderRules rules);
    ~SubmissionWalk();

    // The next file met; false when there is none left.
    bool next(FoundFile* found);

    const std::vector<std::string>& problems() const { return problems_; }  ///< folders not searched
    int excludedFiles() const { return excludedFiles_; }  ///< the template or a report met

private:
    struct Frame;
    bool nextInFolders(FoundFile* found);
    void enter(const std::string& folder);
    void takeArgument(const std::string& argument);
    bool excluded(const std::string& path);

    FinderRules rules_;
    std::vector<Frame> frames_;          ///< the folders being walked, innermost last
    std::vector<FoundFile> pending_;     ///< an argument not yet handed out
    std::vector<FoundFile> gathered_;    ///< several arguments: every file, sorted
    size_t nextGathered_ = 0;
    bool gathering_ = false;
    std::vector<std::string> problems_;
    int excludedFiles_ = 0;
};

// Whether name matches a shell pattern of *, ? and [...] ([!...] negated),
// in time linear in the product of their lengths.
bool globMatches(const std::string& pattern, const std::string& name);
