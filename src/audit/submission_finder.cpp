/*
 * Turns the paths staff name into submission paths, handed out one at a time by next. With one
 * argument, a folder becomes the first Frame on a stack and a file becomes the pending path. next
 * hands out the pending path, then walks the stack depth first, entering each subfolder as it is
 * reached. With several arguments, each one gets its own walk; the paths are gathered, sorted and
 * deduplicated, and the problems and counters are summed.
 */
#include "audit/submission_finder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Folds only the ASCII letters A to Z; every other byte stays as it is.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Matches name[n...] against pattern[p...].
bool globFrom(const std::string& pattern, size_t p, const std::string& name, size_t n) {
    while (p < pattern.size()) {
        char c = pattern[p];
        // A star tries every split of the rest of the name, shortest first: *.c against a.c fails
        // with rest 0 (.c against a.c) and matches with rest 1 (.c against .c).
        if (c == '*') {
            for (size_t rest = n; rest <= name.size(); ++rest)
                if (globFrom(pattern, p + 1, name, rest)) return true;
            return false;
        }
        if (n == name.size()) return false;
        if (c == '[') {
            // Searching from p + 2 makes a ] right after the [ a member rather than the close:
            // []x] matches ] or x.
            size_t close = pattern.find(']', p + 2);
            if (close != std::string::npos) {
                bool negated = pattern[p + 1] == '!';
                size_t first = p + 1 + (negated ? 1 : 0);
                bool found = false;
                for (size_t k = first; k < close; ++k) {
                    // A dash forms a range only when a character follows it before the close, so
                    // in [a-] the dash is a plain member.
                    if (k + 2 < close && pattern[k + 1] == '-') {
                        if (name[n] >= pattern[k] && name[n] <= pattern[k + 2]) found = true;
                        k += 2;
                    } else if (name[n] == pattern[k]) {
                        found = true;
                    }
                }
                if (found == negated) return false;
                p = close + 1;
                ++n;
                continue;
            }
        }
        if (c != '?' && c != name[n]) return false;
        ++p;
        ++n;
    }
    return n == name.size();
}

const char kSeparator = static_cast<char>(fs::path::preferred_separator);

}  // namespace

// A folder being walked: its entries sorted so that the paths come in the
// order of their bytes, a folder's name taken as ending in the separator
// that its paths' next byte is.
struct SubmissionWalk::Frame {
    struct Entry {
        std::string key;   ///< the name, and '/' for a folder
        std::string path;
        bool folder;
    };
    std::vector<Entry> entries;
    size_t next = 0;
};

SubmissionWalk::SubmissionWalk(const std::vector<std::string>& arguments, FinderRules rules)
    : rules_(std::move(rules)) {
    if (arguments.size() == 1) {
        std::error_code error;
        // fs::status follows symbolic links, so a link named as an argument is followed. A path
        // that cannot be examined is treated as a file.
        fs::file_status status = fs::status(arguments[0], error);
        if (!error && fs::is_directory(status))
            enter(arguments[0]);
        else if (!excluded(arguments[0]))
            pendingFile_ = arguments[0];  // audited as named, readable or not
        return;
    }
    gathering_ = true;
    for (const std::string& argument : arguments) {
        SubmissionWalk one({argument}, rules_);
        for (std::string path; one.next(&path);) gathered_.push_back(path);
        problems_.insert(problems_.end(), one.problems_.begin(), one.problems_.end());
        skippedLinks_ += one.skippedLinks_;
        excludedFiles_ += one.excludedFiles_;
    }
    // Drops a path reached twice, as when a folder and a file in it are both named, provided both
    // are spelled alike.
    std::sort(gathered_.begin(), gathered_.end());
    gathered_.erase(std::unique(gathered_.begin(), gathered_.end()), gathered_.end());
}

SubmissionWalk::~SubmissionWalk() = default;

bool SubmissionWalk::next(std::string* path) {
    if (gathering_) {
        if (nextGathered_ == gathered_.size()) return false;
        *path = std::move(gathered_[nextGathered_++]);
        return true;
    }
    if (!pendingFile_.empty()) {
        *path = std::move(pendingFile_);
        // A moved-from string need not be empty; clearing it lets later calls go on to the
        // folders.
        pendingFile_.clear();
        return true;
    }
    return nextInFolders(path);
}

bool SubmissionWalk::nextInFolders(std::string* path) {
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        if (frame.next == frame.entries.size()) {
            frames_.pop_back();
            continue;
        }
        // The entry is moved out by value before enter, which pushes a frame and may reallocate
        // frames_, leaving frame dangling; the loop therefore rereads frames_.back() on every
        // pass.
        Frame::Entry entry = std::move(frame.entries[frame.next++]);
        // The pushed frame is walked before the rest of its parent's entries, as the sort wants:
        // entries a-b.c, a.c and folder a get the keys a-b.c, a.c and a/, which sort in that order
        // where the separator is /, since - < . < /.
        if (entry.folder) {
            enter(entry.path);
        } else if (!excluded(entry.path)) {
            *path = std::move(entry.path);
            return true;
        }
    }
    return false;
}

// Reads a folder's entries: its subfolders, and the files that count. The
// type the listing gives is taken as it is: no file is examined for it.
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
        // Tested first because is_directory follows a link, so a link to a folder would otherwise
        // be entered.
        if (entry.is_symlink(typeError)) {
            ++skippedLinks_;
        } else if (entry.is_directory(typeError)) {
            frame.entries.push_back({name + kSeparator, entry.path().string(), true});
        } else if (entry.is_regular_file(typeError) && counts(name)) {
            frame.entries.push_back({name, entry.path().string(), false});
        }
        if (typeError) problems_.push_back(entry.path().string() + ": " + typeError.message());
    }
    if (error) problems_.push_back(folder + ": " + error.message());
    std::sort(frame.entries.begin(), frame.entries.end(),
              [](const Frame::Entry& a, const Frame::Entry& b) { return a.key < b.key; });
    frames_.push_back(std::move(frame));
}

bool SubmissionWalk::excluded(const std::string& path) {
    FileIdentity identity;
    // Without exclusions, or when the file's identity cannot be had, the path is not excluded.
    if (rules_.excluded.empty() || !identifyFile(path.c_str(), &identity)) return false;
    if (std::find(rules_.excluded.begin(), rules_.excluded.end(), identity) == rules_.excluded.end())
        return false;
    ++excludedFiles_;
    return true;
}

bool SubmissionWalk::counts(const std::string& name) const {
    // Tested first and in any letter case, so A.SKIP never counts, whatever the glob says.
    if (endsWith(lowered(name), ".skip")) return false;
    // A glob replaces the extension test and compares letter case as it stands.
    if (!rules_.glob.empty()) return globMatches(rules_.glob, name);
    return rules_.extension.empty() || endsWith(lowered(name), lowered(rules_.extension));
}

bool globMatches(const std::string& pattern, const std::string& name) {
    return globFrom(pattern, 0, name, 0);
}
