// The date and time a report names.
#pragma once

#include <string>

// The local time, "2026-12-12 19:30".
std::string now();
