#include "platform/interruption.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::mutex guard;
std::vector<std::string>& paths() {
    static std::vector<std::string> registered;
    return registered;
}

}  // namespace

void removeOnInterrupt(const std::string& path) {
    std::lock_guard<std::mutex> lock(guard);
    paths().push_back(path);
}

void keepOnInterrupt(const std::string& path) {
    std::lock_guard<std::mutex> lock(guard);
    auto& registered = paths();
    registered.erase(std::remove(registered.begin(), registered.end(), path), registered.end());
}

void removeInterruptedWork() {
    // Held until the process ends: nothing is registered or kept meanwhile.
    guard.lock();
    for (const std::string& path : paths()) {
        std::error_code error;
        fs::path target(path);
        if (fs::is_directory(fs::symlink_status(target, error))) {
            // A folder moves aside first: a page written into it from now on
            // fails instead of landing in a folder being removed.
            fs::path aside = target;
            aside += ".interrupted";
            if (!fs::exists(fs::symlink_status(aside, error))) {
                fs::rename(target, aside, error);
                if (!error) target = aside;
            }
            fs::remove_all(target, error);
        } else {
            fs::remove(target, error);
        }
    }
}
