#include "audit/submission_finder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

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
        if (c == '*') {
            for (size_t rest = n; rest <= name.size(); ++rest)
                if (globFrom(pattern, p + 1, name, rest)) return true;
            return false;
        }
        if (n == name.size()) return false;
        if (c == '[') {
            size_t close = pattern.find(']', p + 2);
            if (close != std::string::npos) {
                bool negated = pattern[p + 1] == '!';
                size_t first = p + 1 + (negated ? 1 : 0);
                bool found = false;
                for (size_t k = first; k < close; ++k) {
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

class Finder {
public:
    Finder(const FinderRules& rules, FoundSubmissions* found) : rules_(rules), found_(*found) {}

    void argument(const std::string& path) {
        std::error_code error;
        fs::file_status status = fs::status(path, error);
        if (!error && fs::is_directory(status)) {
            folder(path);
        } else if (!excluded(path)) {
            // A named file counts, readable or not: its audit says why not.
            found_.paths.push_back(path);
        }
    }

private:
    void problem(const std::string& path, const std::error_code& error) {
        found_.problems.push_back(path + ": " + error.message());
    }

    bool excluded(const std::string& path) {
        FileIdentity identity;
        if (rules_.excluded.empty() || !identifyFile(path.c_str(), &identity)) return false;
        if (std::find(rules_.excluded.begin(), rules_.excluded.end(), identity) ==
            rules_.excluded.end())
            return false;
        ++found_.excludedFiles;
        return true;
    }

    bool counts(const std::string& name) const {
        if (endsWith(lowered(name), ".skip")) return false;
        if (!rules_.glob.empty()) return globMatches(rules_.glob, name);
        return rules_.extension.empty() || endsWith(lowered(name), lowered(rules_.extension));
    }

    void folder(const std::string& path) {
        std::error_code error;
        fs::directory_iterator entries(path, error);
        if (error) {
            problem(path, error);
            return;
        }
        std::vector<std::string> folders;
        for (; entries != fs::directory_iterator(); entries.increment(error)) {
            const fs::directory_entry& entry = *entries;
            std::error_code statusError;
            fs::file_status status = entry.symlink_status(statusError);
            std::string child = entry.path().string();
            if (statusError) {
                problem(child, statusError);
            } else if (fs::is_symlink(status)) {
                ++found_.skippedLinks;
            } else if (fs::is_directory(status)) {
                folders.push_back(child);
            } else if (fs::is_regular_file(status) &&
                       counts(entry.path().filename().string()) && !excluded(child)) {
                found_.paths.push_back(child);
            }
        }
        if (error) problem(path, error);
        for (const std::string& inner : folders) folder(inner);
    }

    const FinderRules& rules_;
    FoundSubmissions& found_;
};

}  // namespace

bool globMatches(const std::string& pattern, const std::string& name) {
    return globFrom(pattern, 0, name, 0);
}

FoundSubmissions findSubmissions(const std::vector<std::string>& arguments,
                                 const FinderRules& rules) {
    FoundSubmissions found;
    Finder finder(rules, &found);
    for (const std::string& argument : arguments) finder.argument(argument);
    std::sort(found.paths.begin(), found.paths.end());
    found.paths.erase(std::unique(found.paths.begin(), found.paths.end()), found.paths.end());
    return found;
}
