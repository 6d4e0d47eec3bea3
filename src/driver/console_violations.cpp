/*
 * Turns the pass's observer into console output: only the violation callback is set, and the other
 * five entries are null.
 */
#include "driver/console_violations.h"

#include "platform/console.h"

namespace {

// The context and the int32_t argument go unused.
void writeViolation(void*, int32_t, const char* message, size_t length) {
    consoleWriteText(message, length);
}

const PassObserver kConsoleViolations = {nullptr, writeViolation, nullptr, nullptr, nullptr,
                                         nullptr};

}  // namespace

const PassObserver* consoleViolations() { return &kConsoleViolations; }
