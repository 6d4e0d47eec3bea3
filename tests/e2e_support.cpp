/*
 * Builds the expected console text and file checks for the end-to-end tests. Two environment
 * variables steer it: ANSWER_CHECK_CRLF picks CR LF line ends, and ANSWER_CHECK_TOOL naming an
 * .exe changes both the setup of the run directory and the expected comparison report. Each
 * wording constant is converted with gbk, and its %s marks are filled with paths left exactly as
 * typed. snapshot records each entry's type, inode and bytes, recursively, so a test can tell
 * whether a run touched a directory, and sameText reports only where two long outputs first
 * differ.
 */
#include "e2e_support.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>


std::string platformLines(const std::string& text) {
    const char* crlf = getenv("ANSWER_CHECK_CRLF");
    // An empty value counts as unset, so ANSWER_CHECK_CRLF= still expects LF.
    if (crlf == nullptr || *crlf == '\0') return text;
    return withCrLf(text);
}

bool windowsTool() {
    const char* tool = getenv("ANSWER_CHECK_TOOL");
    if (tool == nullptr) return false;
    std::string name = tool;
    // A name under four characters cannot end in ".exe", and this also keeps the substr below in
    // range.
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    // The match ignores case, so "TOOL.EXE" counts. The cast to unsigned char keeps tolower
    // defined for bytes above 127.
    for (char& c : extension) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return extension == ".exe";
}

void prepareToolDirectory(const std::string& directory) {
    // Native builds and an empty directory argument get no batch file.
    if (!windowsTool() || directory.empty()) return;
    // Each argument in brackets: a path whose quotation marks did not hold
    // would show in pieces.
    writeFile(directory + "/FC.bat",
              "@echo off\r\n"
              "echo FC stand-in: [%1] [%2] [%3] [%4] [%5]\r\n");
}

std::string comparisonReport(const std::string& templatePath, const std::string& maskedPath,
                             const std::string& fcBody) {
    // The expected line assumes the tool calls FC with /N, /W and the two paths in double quotes,
    // and with no fifth argument, so %5 echoes as [].
    if (windowsTool())
        return "FC stand-in: [/N] [/W] [\"" + templatePath + "\"] [\"" + maskedPath + "\"] []\n";
    // Natively the report is the comparing line with both paths filled, followed by the caller's
    // fcBody.
    return comparingLine(templatePath, maskedPath) + fcBody;
}

namespace {

// The wording made GBK, each %s replaced by the next path, as typed.
std::string withPaths(const std::string& wording, const std::string& first,
                      const std::string& second = "") {
    std::string text;
    const std::string* paths[] = {&first, &second};
    int next = 0;
    size_t start = 0;
    // Each %s takes the next path, first then second. For example, "A %s B %s" with x and y gives
    // gbk("A ") + x + gbk(" B ") + y + gbk("").
    for (size_t at = wording.find("%s"); at != std::string::npos; at = wording.find("%s", start)) {
        // Only the wording is converted, and the paths are appended byte for byte.
        text += gbk(wording.substr(start, at - start)) + *paths[next++];
        // This skips the two characters of the %s so the following search starts after it.
        start = at + 2;
    }
    return text + gbk(wording.substr(start));
}

}  // namespace

std::string templatePrompt() { return gbk(kTemplatePromptWording); }
std::string answerPrompt() { return gbk(kAnswerPromptWording); }
std::string limitHeading() { return gbk(limitHeadingWording()); }
std::string closingPrompt() { return gbk(kClosingPromptWording); }
std::string verdict() { return gbk(verdictWording()); }
// Each failure message fills its single %s with the path.
std::string templateFailure(const std::string& path) {
    return withPaths(kTemplateFailureWording, path);
}
std::string answerFailure(const std::string& path) {
    return withPaths(kAnswerFailureWording, path);
}
std::string maskedFailure(const std::string& path) {
    return withPaths(kMaskedFailureWording, path);
}
std::string comparingLine(const std::string& first, const std::string& second) {
    return withPaths(kComparingWording, first, second);
}
std::string noDifferences() { return gbk(kNoDifferencesWording); }

// What a directory holds: each name with its kind, and a plain file's bytes.
std::map<std::string, std::string> snapshot(const std::string& directory) {
    std::map<std::string, std::string> entries;
    DIR* listing = opendir(directory.c_str());
    // A missing or unreadable directory yields the same empty map as an empty one.
    if (listing == nullptr) return entries;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        // This skips the self and parent entries, which would otherwise make the recursion
        // endless.
        if (name == "." || name == "..") continue;
        std::string path = directory + "/" + name;
        struct stat status;
        // lstat does not follow links, so a symlink is recorded as a link rather than as its
        // target. An entry that fails lstat is left out.
        if (lstat(path.c_str(), &status) != 0) continue;
        // The inode is part of the kind, so replacing a file with a new one holding the same bytes
        // still shows as a change.
        std::string kind = std::to_string(status.st_mode & S_IFMT) + ":" +
                           std::to_string(status.st_ino) + ":";
        if (S_ISREG(status.st_mode)) kind += readFile(path);
        // A subdirectory's value embeds its children in name order, because the map is sorted, so
        // a change at any depth alters the top-level entry.
        if (S_ISDIR(status.st_mode))
            for (const auto& inner : snapshot(path)) kind += inner.first + "=" + inner.second + ";";
        entries[name] = kind;
    }
    closedir(listing);
    return entries;
}

// A whole-output comparison that shows where two long texts part, rather
// than printing megabytes.
testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
    std::string difference = firstDifference(actual, expected);
    // firstDifference returns an empty string only when the two texts match.
    if (difference.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << difference;
}
