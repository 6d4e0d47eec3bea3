// The folder a report of web pages is written to. It is written beside its
// destination under a name of its own and put in place as a whole once
// complete: a run that fails or is interrupted leaves an earlier report
// exactly as it was, and never half a report. The folder holds a marker
// file that lists every file written, so that a later run replaces the
// folder only when it holds nothing else, and removes only those files.
#pragma once

#include <string>
#include <vector>

#include "platform/file_identity.h"

class ReportFolder {
public:
    ReportFolder() = default;
    ~ReportFolder();  ///< removes the folder being written, where it was not put in place
    ReportFolder(const ReportFolder&) = delete;
    ReportFolder& operator=(const ReportFolder&) = delete;

    // Checks the destination before anything is audited: a folder that
    // does not exist yet, an empty one, or one that holds an earlier
    // report's files and nothing else. Returns false with *error set.
    static bool acceptable(const std::string& folder, std::string* error);

    // Creates the folder the report is written into, beside folder; it is
    // removed on an interrupt. Returns false with *error set.
    bool create(const std::string& folder, std::string* error);

    // Where the report's files are written meanwhile, and where they go.
    const std::string& workPath() const { return work_; }
    const std::string& destination() const { return destination_; }
    bool identity(FileIdentity* identity) const;

    // Notes a file written into the work folder: its name relative to it,
    // "index.html" or "pages/00001.html".
    void wrote(const std::string& name) { written_.push_back(name); }

    // Writes the marker, puts the folder in place of the destination, and
    // removes the earlier report's files. Returns false with *error set;
    // the destination is then as it was. *warning tells of an earlier
    // report's files that could not be removed.
    bool commit(std::string* error, std::string* warning);

    // Removes the work folder; the destination stays as it was.
    void discard();

private:
    std::string destination_;
    std::string work_;
    std::vector<std::string> written_;
};

// The marker's name, inside a report folder.
extern const char kReportMarkerName[];
