// Messages about the run, on standard error.
#pragma once

#include <string>

// Writes a message about the run to standard error, "answer-audit: " first,
// safe to show on a terminal.
void complain(const std::string& message);
