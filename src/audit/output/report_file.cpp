/*
 * Writes a report to a temporary file beside its destination, or to standard output for "-", and
 * renames the temporary file over the destination in commit. open picks a free random name and
 * registers it for removal on an interrupt before creating it. commit checks every write, flushes,
 * closes and moves the file; discard and the destructor remove whatever is left. The calls go
 * open, then writes through stream(), then commit or discard.
 */
#include "audit/output/report_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>

#include "platform/error_text.h"
#include "platform/interruption.h"
#include "platform/new_files.h"

namespace fs = std::filesystem;

unsigned randomNumber() {
    // Every caller shares one generator, so the mutex serialises the draws; it is seeded once,
    // from random_device mixed with the clock.
    static std::mutex guard;
    static std::mt19937 generator(static_cast<unsigned>(
        std::random_device{}() ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())));
    std::lock_guard<std::mutex> lock(guard);
    // Kept below a million so that besideName's six digits hold it.
    return static_cast<unsigned>(generator() % 1000000);
}

std::string besideName(const std::string& path, unsigned number) {
    fs::path destination(path);
    char suffix[16];
    // Six zero-padded digits: "out/report.html" with 42 gives
    // "out/.report.html.answer-audit-000042".
    snprintf(suffix, sizeof suffix, "%06u", number % 1000000);
    std::string name = "." + destination.filename().string() + ".answer-audit-" + suffix;
    return (destination.parent_path() / name).string();
}

ReportFile::~ReportFile() {
    discard();
}

bool ReportFile::acceptable(const std::string& path, std::string* error) {
    // Standard output is always acceptable, and so is a path that does not exist yet, whose status
    // passes every check below.
    if (path == "-") return true;
    std::error_code code;
    fs::file_status status = fs::symlink_status(path, code);
    if (fs::is_symlink(status)) {
        *error = path + " is a symbolic link: give the report's own path";
        return false;
    }
    if (fs::is_directory(status)) {
        *error = path + " is a folder: give a file's path";
        return false;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        *error = path + " is not a plain file: give a file's path";
        return false;
    }
    return true;
}

bool ReportFile::open(const std::string& path, std::string* error) {
    path_ = path;
    if (path == "-") {
        stream_ = stdout;
        output_ = ReportStream(stdout);
        return true;
    }
    if (!acceptable(path, error)) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = besideName(path, randomNumber());
        // Registered before the file is created, so an interrupt between creation and registration
        // cannot leave the file behind.
        removeOnInterrupt(temporary);
        errno = 0;
        stream_ = createNewFile(temporary.c_str());
        if (stream_ != nullptr) {
            temporary_ = temporary;
            output_ = ReportStream(stream_);
            return true;
        }
        // Only EEXIST, a name already taken, is worth another random name; there are at most 100
        // tries.
        int cause = errno;
        keepOnInterrupt(temporary);
        if (cause != EEXIST) {
            *error = "cannot create " + path + ": " + errorText(cause);
            return false;
        }
    }
    *error = "cannot create " + path + ": no free name beside it";
    return false;
}

bool ReportFile::identity(FileIdentity* identity) const {
    return !temporary_.empty() && identifyFile(temporary_.c_str(), identity);
}

bool ReportFile::commit(std::string* error) {
    if (stream_ == nullptr) return true;
    if (stream_ == stdout) {
        stream_ = nullptr;
        errno = 0;
        // errno is cleared first so that a stale value is not reported; an earlier write error or
        // a failed flush fails the commit.
        bool written = output_.error() == 0 && fflush(stdout) == 0 && ferror(stdout) == 0;
        int cause = output_.error() != 0 ? output_.error() : errno;
        if (!written) *error = "cannot write the report to standard output: " + errorText(cause != 0 ? cause : EIO);
        return written;
    }
    errno = 0;
    bool written = output_.error() == 0 && ferror(stream_) == 0 && flushToDisk(stream_);
    // The first failed write's error is preferred to errno from later calls, and EIO is used where
    // no cause was recorded.
    int cause = output_.error() != 0 ? output_.error() : errno;
    // fclose runs even after a failure so that the stream is released; its error counts only when
    // nothing failed before.
    if (fclose(stream_) != 0 && written) {
        written = false;
        cause = errno;
    }
    stream_ = nullptr;
    // The move happens only after the data are flushed to disk, so the destination is only ever
    // replaced by a complete file.
    if (written && !moveIntoPlace(temporary_.c_str(), path_.c_str())) {
        written = false;
        cause = errno;
    }
    if (!written) {
        *error = "cannot write " + path_ + ": " + errorText(cause != 0 ? cause : EIO);
        discard();
        return false;
    }
    // The temporary name is now the destination, so it must not be removed on an interrupt;
    // clearing it stops the destructor's discard.
    keepOnInterrupt(temporary_);
    temporary_.clear();
    return true;
}

void ReportFile::discard() {
    if (stream_ != nullptr && stream_ != stdout) fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        keepOnInterrupt(temporary_);
        temporary_.clear();
    }
}
