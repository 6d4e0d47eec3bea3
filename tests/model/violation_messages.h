// The violation messages the check prints, built from their UTF-8 wording
// with gbk() (which the caller links), for tests and fuzz targets to
// expect them without taking the tool's own texts.
#pragma once

#include <string>

std::string afterEndMessage(int line);
std::string tooManyMessage(int line, int limit, int count);
std::string tooLongMessage(int line, int limit, int length);
