#include "audit/run/submission_finder.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "platform/text_bytes.h"
#include "texts/texts.h"

namespace fs = std::filesystem;

namespace {

const char* const kCSourceEndings[] = {".c", ".cc", ".cpp", ".cxx", ".c++"};

std::string lowered(std::string text) {
    for (char& c : text) c = asciiLower(c);
    return text;
}

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The name's ending from its last dot, or "" where it has none.
std::string endingOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot);
}

// Whether c matches the class pattern[open + 1, close) of a [...] pattern.
bool inClass(const std::string& pattern, size_t open, size_t close, char c) {
    bool negated = pattern[open + 1] == '!';
    bool found = false;
    for (size_t k = open + 1 + (negated ? 1 : 0); k < close; ++k) {
        if (k + 2 < close && pattern[k + 1] == '-') {
            if (c >= pattern[k] && c <= pattern[k + 2]) found = true;
            k += 2;
        } else if (c == pattern[k]) {
            found = true;
        }
    }
    return found != negated;
}

// Whether the element of pattern at p (a literal, ?, or [...]) matches c;
// *next gets the position after the element.
bool elementMatches(const std::string& pattern, size_t p, char c, size_t* next) {
    if (pattern[p] == '[' && p + 2 <= pattern.size()) {
        size_t close = pattern.find(']', p + 2);
        if (close != std::string::npos) {
            *next = close + 1;
            return inClass(pattern, p, close, c);
        }
    }
    *next = p + 1;
    return pattern[p] == '?' || pattern[p] == c;
}

// A symbolic link's target, for saying where it points.
std::string linkTarget(const fs::path& link) {
    std::error_code error;
    fs::path target = fs::read_symlink(link, error);
    return error ? std::string("somewhere it does not say") : target.string();
}

std::string linkReason(const fs::path& link) {
    return "a symbolic link to " + linkTarget(link) + ": links are not followed";
}

// The path without separators at its end, so that a link named with one
// is not taken for what it points to.
std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

const char kSeparator = static_cast<char>(fs::path::preferred_separator);

}  // namespace

FinderRules rulesForTemplate(const std::string& templatePath, std::vector<std::string> globs) {
    FinderRules rules;
    rules.globs = std::move(globs);
    std::string ending = lowered(endingOf(templatePath));
    bool cSource = std::find(std::begin(kCSourceEndings), std::end(kCSourceEndings), ending) !=
                   std::end(kCSourceEndings);
    if (cSource)
        rules.extensions.assign(std::begin(kCSourceEndings), std::end(kCSourceEndings));
    else if (!ending.empty())
        rules.extensions.push_back(ending);
    return rules;
}

// A folder being walked: its entries sorted so that the paths come in the
// order of their bytes, a folder's name taken as ending in the separator
// that its paths' next byte is.
struct SubmissionWalk::Frame {
    struct Entry {
        std::string key;   ///< the name, and the separator for a folder
        FoundFile file;
        bool folder;
    };
    std::vector<Entry> entries;
    size_t next = 0;
};

SubmissionWalk::SubmissionWalk(const std::vector<std::string>& arguments, FinderRules rules)
    : rules_(std::move(rules)) {
    if (arguments.size() == 1) {
        takeArgument(arguments[0]);
        return;
    }
    gathering_ = true;
    std::vector<std::pair<std::string, FoundFile>> keyed;  // by where the file really is
    std::map<std::string, std::string> realFolders;
    for (const std::string& argument : arguments) {
        SubmissionWalk one({argument}, rules_);
        for (FoundFile found; one.next(&found);) {
            fs::path path(found.path);
            std::string folder = path.parent_path().string();
            auto known = realFolders.find(folder);
            if (known == realFolders.end()) {
                std::error_code error;
                fs::path real = fs::weakly_canonical(folder.empty() ? fs::path(".") : fs::path(folder), error);
                known = realFolders.emplace(folder, error ? folder : real.string()).first;
            }
            keyed.emplace_back(known->second + kSeparator + path.filename().string(), std::move(found));
        }
        problems_.insert(problems_.end(), one.problems_.begin(), one.problems_.end());
        excludedFiles_ += one.excludedFiles_;
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.second.path < b.second.path; });
    std::set<std::string> taken;
    for (auto& [real, found] : keyed)
        if (taken.insert(real).second) gathered_.push_back(std::move(found));
}

SubmissionWalk::~SubmissionWalk() = default;

void SubmissionWalk::takeArgument(const std::string& argument) {
    std::error_code error;
    fs::file_status status = fs::symlink_status(withoutTrailingSeparators(argument), error);
    if (!error && fs::is_symlink(status)) {
        pending_.push_back({argument, linkReason(withoutTrailingSeparators(argument))});
    } else if (!error && fs::is_directory(status)) {
        if (!excluded(argument)) enter(argument);
    } else if (!excluded(argument)) {
        // Audited as named, readable or not, whatever kind of file it is.
        FoundFile found{argument, ""};
        found.seenChecked = seeFile(argument.c_str(), &found.seen);
        pending_.push_back(std::move(found));
    }
}

bool SubmissionWalk::next(FoundFile* found) {
    if (gathering_) {
        if (nextGathered_ == gathered_.size()) return false;
        *found = std::move(gathered_[nextGathered_++]);
        return true;
    }
    if (!pending_.empty()) {
        *found = std::move(pending_.back());
        pending_.pop_back();
        return true;
    }
    return nextInFolders(found);
}

bool SubmissionWalk::nextInFolders(FoundFile* found) {
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        if (frame.next == frame.entries.size()) {
            frames_.pop_back();
            continue;
        }
        Frame::Entry entry = std::move(frame.entries[frame.next++]);
        if (entry.folder) {
            enter(entry.file.path);
        } else {
            *found = std::move(entry.file);
            return true;
        }
    }
    return false;
}

// Reads a folder's entries: its subfolders, and every file, with why it is
// skipped where it does not count. The type the listing gives is taken as
// it is; each submission's identity is looked up, for its reader, and
// files and folders that may be excluded are looked at.
void SubmissionWalk::enter(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        problems_.push_back(folder + ": " + error.message());
        return;
    }
    Frame frame;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        std::error_code typeError;
        std::string name = entry.path().filename().string();
        std::string path = entry.path().string();
        if (entry.is_symlink(typeError)) {
            frame.entries.push_back({name, {path, linkReason(entry.path())}, false});
        } else if (entry.is_directory(typeError)) {
            if (!excluded(path)) frame.entries.push_back({name + kSeparator, {path, ""}, true});
        } else if (entry.is_regular_file(typeError)) {
            if (!excluded(path)) {
                FoundFile found{path, skipReasonFor(rules_, name)};
                if (found.skipReason.empty()) {
                    // Only a plain file is read, and only this one.
                    found.seenChecked = true;
                    seeFile(path.c_str(), &found.seen);
                    found.seen.plain = true;
                }
                frame.entries.push_back({name, std::move(found), false});
            }
        } else if (!typeError) {
            frame.entries.push_back({name, {path, "not a plain file (a pipe, socket or device)"}, false});
        }
        if (typeError) problems_.push_back(path + ": " + typeError.message());
    }
    if (error) problems_.push_back(folder + ": " + error.message());
    std::sort(frame.entries.begin(), frame.entries.end(),
              [](const Frame::Entry& a, const Frame::Entry& b) { return a.key < b.key; });
    frames_.push_back(std::move(frame));
}

bool SubmissionWalk::excluded(const std::string& path) {
    FileIdentity identity;
    if (rules_.excluded.empty() || !identifyFile(path.c_str(), &identity)) return false;
    if (std::find(rules_.excluded.begin(), rules_.excluded.end(), identity) == rules_.excluded.end())
        return false;
    ++excludedFiles_;
    return true;
}

std::string skipReasonFor(const FinderRules& rules, const std::string& name) {
    std::string lower = lowered(name);
    if (endsWith(lower, kMaskedPathSuffix)) return "a masked copy that answer-check leaves beside an answer";
    if (!rules.globs.empty()) {
        for (const std::string& glob : rules.globs)
            if (globMatches(glob, name)) return "";
        return "its name matches no --glob pattern";
    }
    if (rules.extensions.empty()) return "";
    for (const std::string& extension : rules.extensions)
        if (endsWith(lower, extension)) return "";
    if (rules.extensions.size() > 1)
        return "not a C or C++ source file (.c .cc .cpp .cxx .c++): give --glob to audit it";
    return "its name does not end in " + rules.extensions[0] + ": give --glob to audit it";
}

bool globMatches(const std::string& pattern, const std::string& name) {
    // Greedy, going back only to the last star: a star swallows one more
    // byte each time what follows it fails to match.
    size_t p = 0, n = 0;
    size_t starPattern = std::string::npos, starName = 0;
    while (n < name.size()) {
        size_t next;
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && elementMatches(pattern, p, name[n], &next)) {
            p = next;
            ++n;
        } else if (starPattern != std::string::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
