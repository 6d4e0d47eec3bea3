/*
 * Writes an HTML report into a work folder beside the destination and swaps it in at commit. A
 * destination is replaced only where it is empty or holds an earlier report of this tool. A marker
 * file lists the files a report wrote: acceptable reads an existing destination's marker and
 * refuses the folder when any entry is not listed, and commit uses the same list to delete only
 * the earlier report's files. A marker without the list heading is read as the first version's,
 * whose files are recognised by their names. The order is acceptable, create, the writing of the
 * files, then commit or discard.
 */
#include "audit/output/report_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "audit/output/report_file.h"
#include "platform/error_text.h"
#include "platform/interruption.h"

namespace fs = std::filesystem;

const char kReportMarkerName[] = ".answer-audit-report";

namespace {

// Only this head's opening words are checked when a marker is read back.
constexpr char kMarkerHead[] =
    "This folder holds a report written by answer-audit; answer-audit may replace it.\n"
    "It replaces the folder only while it holds nothing but the files listed here.\n";
// The lines after this heading are the report's files, one per line, relative to the folder and
// separated by '/'.
constexpr char kListHead[] = "files:";
constexpr char kPagesFolder[] = "pages";
// A marker longer than this is no marker answer-audit wrote.
constexpr uintmax_t kLongestMarker = 64u << 20;

// Whether name is a file name as this tool writes them: letters, digits,
// '.', '-' and '_', not starting with a dot.
bool isPlainName(const std::string& name) {
    // Rules out empty and hidden names, and with them "." and ".."; as '/' is not allowed, a plain
    // name is an entry directly in its folder.
    if (name.empty() || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
}

// Whether name is one the list may hold: a plain name, or one in pages/.
bool isListedName(const std::string& name) {
    std::string prefix = std::string(kPagesFolder) + "/";
    // Only one level deep: "pages/" and a plain name. "pages/x/y" fails, since '/' is no plain
    // character.
    if (name.compare(0, prefix.size(), prefix) == 0) return isPlainName(name.substr(prefix.size()));
    return isPlainName(name);
}

// What a report of the first version wrote, whose marker lists nothing:
// index.html, report.css and pages/NNNNN.html.
bool isFirstVersionName(const std::string& name) {
    if (name == "index.html" || name == "report.css") return true;
    std::string prefix = std::string(kPagesFolder) + "/";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    std::string page = name.substr(prefix.size());
    // Needs at least five digits before ".html" and nothing after it: "pages/00012.html" passes,
    // while "pages/12.html" and "pages/00012.html.bak" fail.
    size_t dot = page.find(".html");
    return dot >= 5 && dot + 5 == page.size() &&
           std::all_of(page.begin(), page.begin() + static_cast<long>(dot),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The files an earlier report's marker lists; false where the marker is
// none this tool wrote. A marker of the first version lists nothing, and
// *firstVersion says so.
bool readMarker(const fs::path& folder, std::set<std::string>* listed, bool* firstVersion) {
    std::error_code error;
    fs::path marker = folder / kReportMarkerName;
    // symlink_status does not follow links, so a marker that is a link, or a folder, does not
    // count.
    if (!fs::is_regular_file(fs::symlink_status(marker, error))) return false;
    // A marker that is too large, or whose size cannot be read, is rejected before anything is
    // read.
    if (fs::file_size(marker, error) > kLongestMarker || error) return false;
    std::ifstream in(marker, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line.rfind("This folder holds a report written by answer-audit", 0) != 0)
        return false;
    *firstVersion = true;
    while (std::getline(in, line)) {
        if (line == kListHead) {
            *firstVersion = false;
            continue;
        }
        if (*firstVersion) continue;
        // One unexpected name rejects the whole marker, so the folder counts as foreign.
        if (!isListedName(line)) return false;
        listed->insert(line);
    }
    return true;
}

// Whether the name, found in an earlier report's folder, is the report's.
bool isReportFile(const std::string& name, const std::set<std::string>& listed, bool firstVersion) {
    // A first-version marker lists nothing, so its files are matched by the pattern of their
    // names.
    return firstVersion ? isFirstVersionName(name) : listed.count(name) > 0;
}

// The first entry of the folder that is not the earlier report's, or ""
// where there is none; a pages folder must be a folder, not a link.
std::string strangerIn(const fs::path& folder, const std::set<std::string>& listed,
                       bool firstVersion, std::error_code* error) {
    for (fs::directory_iterator entry(folder, *error), end; !*error && entry != end;
         entry.increment(*error)) {
        std::string name = entry->path().filename().string();
        // The marker always belongs to the report.
        if (name == kReportMarkerName) continue;
        // With symlink_status, a link named pages is not entered but judged by name like any other
        // entry.
        fs::file_status status = entry->symlink_status(*error);
        if (name == kPagesFolder && fs::is_directory(status)) {
            for (fs::directory_iterator page(entry->path(), *error); !*error && page != end;
                 page.increment(*error)) {
                std::string pageName = std::string(kPagesFolder) + "/" + page->path().filename().string();
                // A subfolder inside pages, or a page not in the list, is a stranger; names are
                // built as "pages/NAME" to match the list.
                if (fs::is_directory(page->symlink_status(*error)) ||
                    !isReportFile(pageName, listed, firstVersion))
                    return pageName;
            }
            continue;
        }
        // Any other subfolder is a stranger, since the list names files only.
        if (fs::is_directory(status) || !isReportFile(name, listed, firstVersion)) return name;
    }
    return "";
}

bool writeMarker(const fs::path& folder, const std::vector<std::string>& written,
                 std::string* error) {
    std::string text = kMarkerHead;
    text += kListHead;
    text += "\n";
    for (const std::string& name : written) text += name + "\n";
    fs::path path = folder / kReportMarkerName;
    FILE* file = fopen(path.string().c_str(), "wb");
    // Written directly rather than under a temporary name, because the whole work folder is moved
    // into place later.
    bool done = file != nullptr && fwrite(text.data(), 1, text.size(), file) == text.size();
    // errno is read right after the write, so that a failed fopen or fwrite is reported before
    // fclose can change it.
    int cause = errno;
    if (file != nullptr && fclose(file) != 0 && done) {
        done = false;
        cause = errno;
    }
    if (!done) *error = "cannot write " + path.string() + ": " + errorText(cause);
    return done;
}

}  // namespace

ReportFolder::~ReportFolder() {
    discard();
}

bool ReportFolder::acceptable(const std::string& folder, std::string* error) {
    std::error_code code;
    fs::path root(folder);
    fs::file_status status = fs::symlink_status(root, code);
    if (fs::is_symlink(status)) {
        *error = folder + " is a symbolic link: give the report folder's own path";
        return false;
    }
    // A path that does not exist yet is accepted; commit renames the work folder to it.
    if (!fs::exists(status)) return true;
    if (!fs::is_directory(status)) {
        *error = folder + " is not a folder";
        return false;
    }
    // An empty folder needs no marker.
    bool empty = fs::is_empty(root, code);
    if (code) {
        *error = "cannot read the folder " + folder + ": " + code.message();
        return false;
    }
    if (empty) return true;
    std::set<std::string> listed;
    bool firstVersion = false;
    std::string stranger;
    if (!readMarker(root, &listed, &firstVersion)) {
        // A folder that is not empty and has no valid marker is refused; this phrase fills the "it
        // holds" part of the message.
        stranger = "no report marker";  // and is not empty
    } else {
        stranger = strangerIn(root, listed, firstVersion, &code);
        if (code) {
            *error = "cannot read the folder " + folder + ": " + code.message();
            return false;
        }
    }
    if (stranger.empty()) return true;
    *error = folder + " holds files that answer-audit did not write: give an empty folder, a new "
                      "one, or one that holds an earlier report (it holds " + stranger + ")";
    return false;
}

bool ReportFolder::create(const std::string& folder, std::string* error) {
    destination_ = folder;
    std::error_code code;
    fs::path parent = fs::path(folder).parent_path();
    // The parent is made so that a work folder can be created beside the destination; an error
    // here surfaces at create_directory below.
    if (!parent.empty() && !fs::exists(parent, code)) fs::create_directories(parent, code);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string work = besideName(folder, randomNumber());
        // Registered before creation, for the same reason as in ReportFile::open.
        removeOnInterrupt(work);
        // false with no error code means a folder already has the name, so another number is
        // tried; any error stops the loop.
        if (fs::create_directory(work, code)) {
            work_ = work;
            // Pages are written into pages/, so it must exist before the first page.
            fs::create_directory(fs::path(work_) / kPagesFolder, code);
            if (code) {
                *error = "cannot create a folder beside " + folder + ": " + code.message();
                discard();
                return false;
            }
            return true;
        }
        keepOnInterrupt(work);
        if (code) {
            *error = "cannot create a folder beside " + folder + ": " + code.message();
            return false;
        }
    }
    *error = "cannot create a folder beside " + folder + ": no free name";
    return false;
}

bool ReportFolder::identity(FileIdentity* identity) const {
    return !work_.empty() && identifyFile(work_.c_str(), identity);
}

bool ReportFolder::commit(std::string* error, std::string* warning) {
    // The marker lists written_, the names recorded while writing, so that a later run can
    // recognise and replace them.
    if (!writeMarker(work_, written_, error)) {
        discard();
        return false;
    }
    std::error_code code;
    fs::path destination(destination_);
    // The destination may have changed while the audit ran.
    if (!acceptable(destination_, error)) {
        discard();
        return false;
    }
    fs::path earlier;
    if (fs::exists(fs::symlink_status(destination, code))) {
        // The earlier report is first renamed aside, not deleted, so that it can be put back if
        // the swap fails.
        earlier = besideName(destination_, randomNumber()) + ".earlier";
        fs::rename(destination, earlier, code);
        if (code) {
            *error = "cannot replace " + destination_ + ": " + code.message();
            discard();
            return false;
        }
    }
    fs::rename(work_, destination, code);
    if (code) {
        *error = "cannot put the report in " + destination_ + ": " + code.message();
        std::error_code ignored;
        // Puts the earlier report back under its own name, leaving the destination as it was.
        if (!earlier.empty()) fs::rename(earlier, destination, ignored);
        discard();
        return false;
    }
    // The report is in place now: nothing is removed on an interrupt, and discard does nothing.
    keepOnInterrupt(work_);
    work_.clear();
    if (earlier.empty()) return true;
    // The earlier report's files, and only those, go.
    std::set<std::string> listed;
    bool firstVersion = false;
    // The marker is read again from the renamed folder; the list it gives decides which files are
    // deleted.
    readMarker(earlier, &listed, &firstVersion);
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator entry(earlier, code), end; !code && entry != end;
         entry.increment(code)) {
        std::string name = fs::relative(entry->path(), earlier, code).generic_string();
        if (!fs::is_directory(entry->symlink_status(code)) && isReportFile(name, listed, firstVersion))
            files.push_back(entry->path());
    }
    // Each call overwrites code, so only the last removal and whether the folder still exists
    // decide the warning.
    for (const fs::path& file : files) fs::remove(file, code);
    fs::remove(earlier / kReportMarkerName, code);
    // fs::remove removes a folder only when it is empty, so pages, and then the earlier folder,
    // stay where they hold anything not listed.
    fs::remove(earlier / kPagesFolder, code);
    fs::remove(earlier, code);
    if (code || fs::exists(fs::symlink_status(earlier, code)))
        *warning = "the earlier report's folder was kept as " + earlier.string() +
                   ": it holds files answer-audit did not write";
    return true;
}

void ReportFolder::discard() {
    if (work_.empty()) return;
    std::error_code ignored;
    // remove_all, because the work folder holds pages/ and whatever files were written into it.
    fs::remove_all(work_, ignored);
    keepOnInterrupt(work_);
    work_.clear();
}
