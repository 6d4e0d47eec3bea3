#include "audit/run/report_destinations.h"

#include <filesystem>
#include <system_error>

#include "audit/output/report_file.h"
#include "audit/output/report_folder.h"
#include "platform/file_identity.h"

namespace fs = std::filesystem;

namespace {

// The path made absolute, links resolved as far as it exists.
fs::path resolved(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) return fs::path(path).lexically_normal();
    fs::path real = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : real;
}

// Whether inner lies inside folder, or is it.
bool within(const fs::path& inner, const fs::path& folder) {
    fs::path relative = inner.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

bool sameFile(const std::string& a, const std::string& b) {
    FileIdentity first, second;
    if (identifyFile(a.c_str(), &first) && identifyFile(b.c_str(), &second)) return first == second;
    return resolved(a) == resolved(b);
}

// Whether the report at path (identity report), which has other names,
// is under one of them a file that a walk through folder meets (links not
// followed): the walk would leave it out as a report and never audit it.
// *which names it.
bool metInFolder(const std::string& path, const FileIdentity& report, const std::string& folder,
                 const FinderRules& rules, std::string* which) {
    FinderRules all = rules;
    all.excluded.clear();
    const fs::path reportPath = resolved(path);
    SubmissionWalk walk({folder}, all);
    for (FoundFile found; walk.next(&found);) {
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(found.path, error))) continue;
        if (resolved(found.path) == reportPath) continue;  // the report's own name
        FileIdentity met;
        if (identifyFile(found.path.c_str(), &met) && met == report) {
            *which = std::string(found.skipReason.empty() ? "the submission " : "the file ") + found.path +
                     " in " + folder + " (the same file by another name, a hard link)";
            return true;
        }
    }
    return false;
}

// Whether the existing file at path is one of the inputs: the template, a
// file given, or a file the walk would meet in a folder given, by any name.
bool isInput(const std::string& path, const std::string& templatePath,
             const std::vector<std::string>& paths, const FinderRules& rules,
             std::string* which) {
    FileIdentity report;
    if (!identifyFile(path.c_str(), &report)) return false;  // not there: nothing to lose
    // A file with one name can be in a folder given only under that name;
    // one with several may be met there under another.
    uint64_t names = 1;
    const bool linked = countFileNames(path.c_str(), &names) && names > 1;
    FileIdentity input;
    if (identifyFile(templatePath.c_str(), &input) && input == report) {
        *which = "the template";
        return true;
    }
    for (const std::string& given : paths) {
        std::error_code error;
        fs::file_status status = fs::symlink_status(given, error);
        if (fs::is_directory(status)) {
            // Found in the folder's walk, it is a submission where it counts.
            if (within(resolved(path), resolved(given)) &&
                skipReasonFor(rules, fs::path(path).filename().string()).empty()) {
                *which = "a submission in " + given;
                return true;
            }
            if (linked && metInFolder(path, report, given, rules, which)) return true;
        } else if (!fs::is_symlink(status) && identifyFile(given.c_str(), &input) && input == report) {
            *which = "the submission " + given;
            return true;
        }
    }
    return false;
}

bool checkFile(const std::string& path, const std::string& templatePath,
               const std::vector<std::string>& paths, const FinderRules& rules,
               std::string* error) {
    if (path.empty() || path == "-") return true;
    if (!ReportFile::acceptable(path, error)) return false;
    std::string which;
    if (isInput(path, templatePath, paths, rules, &which)) {
        *error = "the report " + path + " would be written over " + which +
                 ": give the report another path (after --, a name that begins with - is a path)";
        return false;
    }
    return true;
}

}  // namespace

bool checkReportDestinations(const ReportDestinations& destinations,
                             const std::string& templatePath,
                             const std::vector<std::string>& givenPaths, const FinderRules& rules,
                             std::string* error, const std::vector<std::string>& readOnly) {
    std::vector<std::string> paths = givenPaths;
    paths.insert(paths.end(), readOnly.begin(), readOnly.end());
    for (const std::string& report : {destinations.csv, destinations.json, destinations.html}) {
        if (report.empty() || report == "-") continue;
        for (const std::string& folder : readOnly)
            if (within(resolved(report), resolved(folder))) {
                *error = "the report " + report + " lies inside " + folder +
                         ", a folder of earlier submissions that is never written into: give the "
                         "report a path outside";
                return false;
            }
    }
    const std::string& csv = destinations.csv;
    const std::string& json = destinations.json;
    const std::string& html = destinations.html;
    if (!csv.empty() && !json.empty() && (csv == "-" || json == "-" ? csv == json : sameFile(csv, json))) {
        *error = "--csv and --json both name " + csv + ": give each report its own destination";
        return false;
    }
    if (!checkFile(csv, templatePath, paths, rules, error) ||
        !checkFile(json, templatePath, paths, rules, error))
        return false;
    if (html.empty()) return true;
    if (!ReportFolder::acceptable(html, error)) return false;
    const fs::path folder = resolved(html);
    for (const std::string& file : {csv, json}) {
        if (!file.empty() && file != "-" && within(resolved(file), folder)) {
            *error = "the report " + file + " lies inside the report folder " + html +
                     ", which is replaced as a whole: give it a path outside";
            return false;
        }
    }
    std::vector<std::string> inputs = paths;
    inputs.push_back(templatePath);
    for (const std::string& input : inputs) {
        if (within(resolved(input), folder)) {
            *error = "the report folder " + html + " holds " + input +
                     ", which it would replace: give the report another folder";
            return false;
        }
    }
    return true;
}

bool pathsOverlap(const std::string& a, const std::string& b) {
    return within(resolved(a), resolved(b)) || within(resolved(b), resolved(a));
}
