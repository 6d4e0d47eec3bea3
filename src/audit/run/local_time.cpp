/*
 * Gives the current local time, to the minute, for reports.
 */
#include "audit/run/local_time.h"

#include <ctime>

std::string now() {
    std::time_t seconds = std::time(nullptr);
    // If localtime fails, the text stays empty.
    char text[32] = "";
    if (const std::tm* local = std::localtime(&seconds))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
    return text;
}
