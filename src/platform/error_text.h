// The words for an errno value, as the C library gives them.
#pragma once

#include <string>

// What error means ("No space left on device"); safe on any thread.
std::string errorText(int error);
