// The check-and-mask pass over bytes, as the examinee's tool runs it over a
// file: read through a stream in text mode, messages printed to standard
// output (captured, see output_capture.h), the masked copy kept in memory.
#pragma once

#include <cstdint>
#include <string>

struct PassRun {
    std::string output;  ///< what the pass printed: its violation messages
    std::string masked;  ///< the masked copy's bytes
    int32_t errorCount;
    int32_t lineNumber;
};

// Runs the pass over bytes; startOutputCapture must have been called.
PassRun runPassOn(const std::string& bytes);
