#include "pass_runner.h"

#include <gtest/gtest.h>

#include "check/check.h"
#include "platform/text_file.h"
#include "test_support.h"

PassResult runPassOnFile(const std::string& answerPath, const std::string& maskedPath,
                         const std::string& templatePath) {
    // Too large for the stack, as in the driver.
    static TextInput answer;
    static TextOutput masked;
    static PassState state;
    EXPECT_TRUE(openTextInput(&answer, answerPath.c_str()));
    EXPECT_TRUE(createMaskedFile(&masked, maskedPath.c_str(), templatePath.c_str(), &answer));
    resetPassState(&state);
    PassResult result;
    result.output = captureOutput([&] { runPass(&answer, &masked, &state); });
    closeTextInput(&answer);
    closeTextOutput(&masked);
    result.masked = readFile(maskedPath);
    result.errors = state.errorCount;
    result.lines = state.lineNumber;
    return result;
}
