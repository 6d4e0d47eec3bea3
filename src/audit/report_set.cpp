/*
 * Gathers a run's report files and its report folder, and commits them together: files first, then
 * the folder only if every file went in. Each failure or warning is passed to complain as it
 * happens. Each ReportFile is owned by files_, so a stream handed out stays valid for the set's
 * lifetime.
 */
#include "audit/report_set.h"

#include <algorithm>

#include "audit/commands.h"

ReportStream* ReportSet::openFile(const std::string& path) {
    auto file = std::make_unique<ReportFile>();
    std::string error;
    if (!file->open(path, &error)) {
        complain(error);
        return nullptr;
    }
    // Noted so that callers can keep anything else off standard output.
    if (file->isStandardOutput()) standardOutputTaken_ = true;
    ReportStream* stream = file->stream();
    files_.push_back(std::move(file));
    return stream;
}

bool ReportSet::createFolder(const std::string& destination) {
    // Replacing folder_ destroys any earlier ReportFolder, which removes its unplaced work folder.
    folder_ = std::make_unique<ReportFolder>();
    std::string error;
    if (!folder_->create(destination, &error)) {
        complain(error);
        return false;
    }
    return true;
}

std::vector<FileIdentity> ReportSet::excluded(const std::vector<std::string>& paths) const {
    std::vector<FileIdentity> excluded;
    for (const std::string& path : paths) {
        FileIdentity identity;
        // Empty paths, "-" and destinations that do not exist yet yield no identity and are
        // skipped.
        if (!path.empty() && path != "-" && identifyFile(path.c_str(), &identity))
            excluded.push_back(identity);
    }
    FileIdentity identity;
    for (const auto& file : files_)
        if (file->identity(&identity)) excluded.push_back(identity);
    if (folder_ != nullptr && folder_->identity(&identity)) excluded.push_back(identity);
    return excluded;
}

bool ReportSet::commit(bool writtenSoFar) {
    bool written = writtenSoFar;
    std::string error;
    std::vector<FileIdentity> committed;
    for (auto& file : files_) {
        FileIdentity existing;
        // A match with a file already committed here means two paths reach one file, as "Out.csv"
        // and "out.csv" do where names ignore case. The check also runs after an earlier failure,
        // so each clash is reported.
        if (!file->isStandardOutput() && identifyFile(file->path().c_str(), &existing) &&
            std::find(committed.begin(), committed.end(), existing) != committed.end()) {
            complain("two reports name the file " + file->path() + ": give each its own");
            file->discard();
            written = false;
            continue;
        }
        // After the first failure, each later file is discarded without a commit attempt and no
        // further commit error is reported. Files committed before it remain in place.
        if (written && file->commit(&error)) {
            if (identifyFile(file->path().c_str(), &existing)) committed.push_back(existing);
        } else {
            if (written) complain(error);
            file->discard();
            written = false;
        }
    }
    std::string warning;
    if (folder_ != nullptr) {
        // The folder commits only after every file has. A warning about earlier files that could
        // not be removed is reported without failing the run.
        if (written && folder_->commit(&error, &warning)) {
            if (!warning.empty()) complain(warning);
        } else {
            if (written) complain(error);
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
