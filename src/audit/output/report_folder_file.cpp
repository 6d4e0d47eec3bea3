/*
 * Writes one report file in a single open, write and close, and keeps only the first failure's
 * message in *failure.
 */
#include "audit/output/report_folder_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/error_text.h"

namespace fs = std::filesystem;

bool writeReportFile(const fs::path& path, const std::string& shownName, const std::string& content,
                     std::string* failure) {
    FILE* file = fopen(path.string().c_str(), "wb");
    bool written = file != nullptr && fwrite(content.data(), 1, content.size(), file) == content.size();
    // Read before fclose can change errno. A close failure replaces this cause only when the write
    // itself succeeded, so the earliest cause is the one reported.
    int cause = errno;
    if (file != nullptr && fclose(file) != 0) {
        if (written) cause = errno;
        written = false;
    }
    if (!written && failure->empty())
        *failure = "cannot write " + shownName + ": " + errorText(cause);
    return written;
}
