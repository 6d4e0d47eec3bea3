// GBK bytes for the tests' expectations, converted from UTF-8 by iconv
// (Windows: by the system's code page 936) rather than taken from the
// tool's own texts.
#pragma once

#include <string>

// Throws std::runtime_error for a text that has no GBK form.
std::string gbk(const std::string& utf8);
