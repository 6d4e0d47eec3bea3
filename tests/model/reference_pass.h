// A plain, unhurried model of the whole check-and-mask pass, written from
// its rules line by line over the lines the reader model finds, for tests
// and fuzz targets to hold the tool's pass against byte for byte.
#pragma once

#include <cstdint>
#include <string>

struct ReferencePass {
    std::string output;  // the violation messages, GBK
    std::string masked;  // the masked copy (newlines as LF)
    int32_t errorCount;
    int32_t lineNumber;
};

// Runs the model over an answer file's bytes. The violation messages are
// built from their UTF-8 wording with gbk(), which the caller links.
ReferencePass referencePass(const std::string& bytes);
