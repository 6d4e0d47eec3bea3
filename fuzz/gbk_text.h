// GBK bytes for the fuzz targets' expectations, converted from UTF-8 by
// iconv rather than taken from the tool's own texts.
#pragma once

#include <string>

std::string gbk(const std::string& utf8);
