/*
 * Gives the tests a scratch directory that gets a unique name on creation and is deleted with its
 * contents on destruction, plus byte-exact file reads and writes, an existence check and text
 * builders. Each platform branch defines its own TemporaryDirectory constructor and destructor.
 * The file helpers are shared, with only the existence check and newline conversion split by
 * platform.
 */
#include "test_support.h"

#include "model/line_ends.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32

// The same helpers with the Windows API.
namespace {

// Empties the directory depth-first before removing it, since RemoveDirectoryA only deletes empty
// directories; directory reparse points are not descended into, so a link's target is left alone.
void removeTree(const std::string& path) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                removeTree(child);
            } else {
                // Clears a read-only flag, which would make DeleteFileA fail.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

}  // namespace

TemporaryDirectory::TemporaryDirectory() {
    char base[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof base, base);
    // A length above MAX_PATH means the buffer was too small for the path.
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary directory");
    std::string prefix(base, length);
    // GetTempPathA ends the path with a separator, and the candidate adds its own.
    if (prefix.back() == '\\' || prefix.back() == '/') prefix.pop_back();
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string candidate = prefix + "\\answer-check-" +
                                std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(GetTickCount()) + "-" + std::to_string(++counter);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        // A name clash tries the next counter value; any other failure gives up at once.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TemporaryDirectory::~TemporaryDirectory() {
    removeTree(path_);
}

#else

TemporaryDirectory::TemporaryDirectory() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/answer-check-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer.
    if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::string command = "rm -rf '" + path_ + "'";
    if (system(command.c_str()) != 0) {
        // Leftovers in the temporary directory harm nothing.
    }
}

#endif

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Checked after writing, so both a file that failed to open and one that failed to take the
    // bytes throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path) {
#ifdef _WIN32
    // The attributes of a link itself, not of its target, as lstat.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat status;
    // lstat also reports a dangling symbolic link as existing.
    return lstat(path.c_str(), &status) == 0;
#endif
}

std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

std::string platformText(const std::string& text) {
#ifdef _WIN32
    return withCrLf(text);
#else
    return text;
#endif
}
