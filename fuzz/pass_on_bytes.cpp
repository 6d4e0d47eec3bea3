/*
 * Runs the check-and-mask pass over a byte string and returns what it printed, the masked bytes
 * and its counts. The bytes are fed through an unbuffered memory stream, and the masked copy is
 * gathered into a string through a sink callback.
 */
#include "pass_on_bytes.h"

#include <cstdio>
#include <cstdlib>

#include "check/pass.h"
#include "driver/console_violations.h"
#include "output_capture.h"
#include "platform/text_file.h"

namespace {

// Sink callback: appends each chunk to the string given as context and always reports success.
bool appendTo(void* text, const char* bytes, size_t length) {
    static_cast<std::string*>(text)->append(bytes, length);
    return true;
}

}  // namespace

// openTextInput prepares every field on an empty file, whose stream is
// then swapped for one over the bytes.
PassRun runPassOn(const std::string& bytes) {
    // Static, so the structures outlive a call; each call reopens both.
    static TextInput answer;
    static TextOutput masked;
    if (!openTextInput(&answer, "/dev/null")) abort();
    if (!bytes.empty()) {
        fclose(answer.file);
        answer.file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
        if (answer.file == nullptr) abort();
        setvbuf(answer.file, nullptr, _IONBF, 0);
    }
    std::string maskedBytes;
    openSinkOutput(&masked, appendTo, &maskedBytes);
    const PassOptions options = {consoleViolations(), false};
    PassOutcome outcome = runPass(&answer, &masked, &options);
    closeTextInput(&answer);
    if (!closeTextOutput(&masked)) abort();
    return PassRun{takeCapturedOutput(), maskedBytes, outcome.errorCount, outcome.lineCount};
}
