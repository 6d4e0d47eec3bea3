// The files reports are written to: a path, or "-" for standard output.
#pragma once

#include <cstdio>
#include <string>

class ReportFile {
public:
    ReportFile() = default;
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Checks a path before anything is audited: "-", or a path that is not
    // a folder nor a symbolic link. Returns false with *error set.
    static bool acceptable(const std::string& path, std::string* error);

    // Creates (or empties) the file; returns false with *error set.
    bool open(const std::string& path, std::string* error);

    FILE* stream() const { return stream_; }
    const std::string& path() const { return path_; }
    bool isStandardOutput() const { return path_ == "-"; }

    // Writes what is left and closes; returns false with *error set when
    // any write failed (a full disk, a closed standard output).
    bool close(std::string* error);

private:
    FILE* stream_ = nullptr;
    std::string path_;
};
