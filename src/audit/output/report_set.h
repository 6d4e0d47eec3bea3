// The reports of one run together: the files written beside their
// destinations and the report folder, put in place together at the end,
// or all removed, so that a run never leaves some reports new and others
// old. Shared by the commands that write reports; it prints nothing itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audit/output/report_file.h"
#include "audit/output/report_folder.h"
#include "platform/file_identity.h"

class ReportSet {
public:
    // Opens the report file for path ("-": standard output). Returns its
    // stream, or nullptr with *error set to why.
    ReportStream* openFile(const std::string& path, std::string* error);

    // Creates the report folder for destination; false with *error set to
    // why.
    bool createFolder(const std::string& destination, std::string* error);
    ReportFolder* folder() { return folder_.get(); }

    // A report goes to standard output.
    bool standardOutputTaken() const { return standardOutputTaken_; }

    // What no run may read: the template and the destinations named (""
    // and "-" are none), and the files and folder being written.
    std::vector<FileIdentity> excluded(const std::vector<std::string>& paths) const;

    // Puts every report in place where writtenSoFar; returns false where one
    // could not be written whole. Two reports that turn out to be one file
    // (on a system whose names ignore letter case) are refused. Where
    // anything failed, every report is removed and the destinations stay as
    // they were. What the run should say about it, failures and warnings,
    // is appended to *messages in the order it happened.
    bool commit(bool writtenSoFar, std::vector<std::string>* messages);

    // Removes every report being written.
    void discard();

private:
    std::vector<std::unique_ptr<ReportFile>> files_;
    std::unique_ptr<ReportFolder> folder_;
    bool standardOutputTaken_ = false;
};
