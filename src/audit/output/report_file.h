// The files reports are written to: a path, or "-" for standard output. A
// report file is written beside its destination under a name of its own
// and moved into place only once complete: a run that fails or is
// interrupted leaves the destination as it was, and never a half report.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/file_identity.h"

// A stream reports are written to, which remembers why its first write
// failed: a later call may leave errno saying something else.
class ReportStream {
public:
    explicit ReportStream(FILE* stream) : stream_(stream) {}
    void write(std::string_view text) {
        if (fwrite(text.data(), 1, text.size(), stream_) != text.size() && error_ == 0)
            error_ = errno != 0 ? errno : EIO;
    }
    FILE* stream() const { return stream_; }
    int error() const { return error_; }

private:
    FILE* stream_;
    int error_ = 0;
};

class ReportFile {
public:
    ReportFile() = default;
    ~ReportFile();  ///< removes the file written, where it was not put in place
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Checks a path before anything is audited: "-", or a path that is not
    // a folder nor a symbolic link. Returns false with *error set.
    static bool acceptable(const std::string& path, std::string* error);

    // Creates the file the report is written to: beside path, where nothing
    // is yet; removed on an interrupt. Returns false with *error set.
    bool open(const std::string& path, std::string* error);

    ReportStream* stream() { return &output_; }
    const std::string& path() const { return path_; }
    bool isStandardOutput() const { return path_ == "-"; }
    // The file being written, which no audit may read; false for "-".
    bool identity(FileIdentity* identity) const;

    // Writes what is left, closes, and moves the report into place;
    // returns false with *error set when any write failed (a full disk, a
    // closed standard output) or the move did: the destination is then as
    // it was.
    bool commit(std::string* error);

    // Closes and removes what was written; the destination stays as it was.
    void discard();

private:
    FILE* stream_ = nullptr;
    ReportStream output_{nullptr};
    std::string path_;
    std::string temporary_;  ///< empty for standard output
};

// The name, beside path, under which its replacement is written:
// ".NAME.answer-audit-NNNNNN", NNNNNN random. Tells the two apart by the
// number; the caller creates it only where nothing is.
std::string besideName(const std::string& path, unsigned number);

// A fresh random number for besideName.
unsigned randomNumber();

