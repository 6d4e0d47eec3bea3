#include "platform/error_text.h"

#include <cstring>
#include <mutex>

std::string errorText(int error) {
    // strerror may use one buffer for every thread: one call at a time,
    // its words copied out before the next.
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    return strerror(error);
}
