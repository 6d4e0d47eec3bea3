/*
 * Gathers a run's report files and its one report folder, then commits them in order: files first,
 * then the folder only if every file went in. Failures and the folder's warning are appended to
 * *messages rather than printed. Each opened ReportFile is owned by files_, so the stream handed
 * out stays valid until the set is destroyed.
 */
#include "audit/output/report_set.h"

#include <algorithm>

ReportStream* ReportSet::openFile(const std::string& path, std::string* error) {
    auto file = std::make_unique<ReportFile>();
    if (!file->open(path, error)) return nullptr;
    // Recorded so that callers can avoid writing anything else to standard output.
    if (file->isStandardOutput()) standardOutputTaken_ = true;
    ReportStream* stream = file->stream();
    files_.push_back(std::move(file));
    return stream;
}

bool ReportSet::createFolder(const std::string& destination, std::string* error) {
    // Replacing folder_ destroys any earlier ReportFolder, which removes a folder it was writing
    // and had not put in place.
    folder_ = std::make_unique<ReportFolder>();
    return folder_->create(destination, error);
}

std::vector<FileIdentity> ReportSet::excluded(const std::vector<std::string>& paths) const {
    std::vector<FileIdentity> excluded;
    for (const std::string& path : paths) {
        FileIdentity identity;
        // A destination that does not exist yet cannot be identified, so it is skipped rather than
        // failing.
        if (!path.empty() && path != "-" && identifyFile(path.c_str(), &identity))
            excluded.push_back(identity);
    }
    FileIdentity identity;
    for (const auto& file : files_)
        if (file->identity(&identity)) excluded.push_back(identity);
    if (folder_ != nullptr && folder_->identity(&identity)) excluded.push_back(identity);
    return excluded;
}

bool ReportSet::commit(bool writtenSoFar, std::vector<std::string>* messages) {
    bool written = writtenSoFar;
    std::string error;
    std::vector<FileIdentity> committed;
    for (auto& file : files_) {
        FileIdentity existing;
        // Looks up the file at this report's destination. If it matches one this loop already
        // committed, two paths name one file, for example "Out.csv" and "out.csv" where letter
        // case is ignored. This check runs even after an earlier failure, so every such clash is
        // reported.
        if (!file->isStandardOutput() && identifyFile(file->path().c_str(), &existing) &&
            std::find(committed.begin(), committed.end(), existing) != committed.end()) {
            messages->push_back("two reports name the file " + file->path() + ": give each its own");
            file->discard();
            written = false;
            continue;
        }
        // Once written is false, each later file is discarded without a commit attempt, and only
        // the first commit error is reported. Files committed earlier in the loop stay committed.
        if (written && file->commit(&error)) {
            if (identifyFile(file->path().c_str(), &existing)) committed.push_back(existing);
        } else {
            if (written) messages->push_back(error);
            file->discard();
            written = false;
        }
    }
    std::string warning;
    if (folder_ != nullptr) {
        // The folder goes in place only if every file went in; a warning about leftover earlier
        // files does not make the run fail.
        if (written && folder_->commit(&error, &warning)) {
            if (!warning.empty()) messages->push_back(warning);
        } else {
            if (written) messages->push_back(error);
            folder_->discard();
            written = false;
        }
    }
    return written;
}

void ReportSet::discard() {
    for (auto& file : files_) file->discard();
    if (folder_ != nullptr) folder_->discard();
}
