#include "pass_runner.h"

#include <gtest/gtest.h>

#include "check/pass.h"
#include "driver/console_violations.h"
#include "platform/text_file.h"
#include "test_support.h"

PassResult runPassOnFile(const std::string& answerPath, const std::string& maskedPath,
                         const std::string& templatePath) {
    // Too large for the stack, as in the driver.
    static TextInput answer;
    static TextOutput masked;
    EXPECT_TRUE(openTextInput(&answer, answerPath.c_str()));
    EXPECT_TRUE(createMaskedFile(&masked, maskedPath.c_str(), templatePath.c_str(), &answer));
    // Violations shown at the console, as the examinee's tool shows them.
    const PassOptions options = {consoleViolations(), false};
    PassOutcome outcome = {0, 0};
    PassResult result;
    result.output = captureOutput([&] { outcome = runPass(&answer, &masked, &options); });
    closeTextInput(&answer);
    closeTextOutput(&masked);
    result.masked = readFile(maskedPath);
    result.errors = outcome.errorCount;
    result.lines = outcome.lineCount;
    return result;
}
