/*
 * Wraps one report destination, either a named file or standard output, as a stdio stream.
 * acceptable is checked before auditing, open creates the file, and close flushes it and turns any
 * buffered write error into a message. Standard output is never closed, only flushed.
 */
#include "audit/report_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

ReportFile::~ReportFile() {
    if (stream_ != nullptr && stream_ != stdout) fclose(stream_);
}

bool ReportFile::acceptable(const std::string& path, std::string* error) {
    if (path == "-") return true;
    std::error_code code;
    // symlink_status does not follow a link. A path that does not exist yet leaves code set and
    // reports neither a link nor a folder, so it is accepted.
    fs::file_status status = fs::symlink_status(path, code);
    if (fs::is_symlink(status)) {
        *error = path + " is a symbolic link: give the report's own path";
        return false;
    }
    if (fs::is_directory(status)) {
        *error = path + " is a folder: give a file's path";
        return false;
    }
    return true;
}

bool ReportFile::open(const std::string& path, std::string* error) {
    path_ = path;
    if (path == "-") {
        stream_ = stdout;
        return true;
    }
    if (!acceptable(path, error)) return false;
    // Cleared so that the message reflects fopen's own failure.
    errno = 0;
    // "wb" creates the file or truncates an existing one.
    stream_ = fopen(path.c_str(), "wb");
    if (stream_ == nullptr) {
        *error = "cannot create " + path + ": " + strerror(errno);
        return false;
    }
    return true;
}

bool ReportFile::close(std::string* error) {
    if (stream_ == nullptr) return true;
    // ferror catches any failure of an earlier write, since those writes are not checked one by
    // one.
    bool failed = fflush(stream_) != 0 || ferror(stream_) != 0;
    int cause = errno;
    if (stream_ != stdout && fclose(stream_) != 0) {
        // The flush's cause is kept when both fail, so the first failure is the one reported.
        if (!failed) cause = errno;
        failed = true;
    }
    // Cleared before reporting, so a second close returns true and the destructor does not close
    // the stream again.
    stream_ = nullptr;
    if (failed) {
        *error = "cannot write " + (path_ == "-" ? std::string("standard output") : path_) + ": " +
                 strerror(cause);
        return false;
    }
    return true;
}
