#include "driver/driver.h"

#include <cstring>

#include "check/pass.h"
#include "driver/comparison.h"
#include "driver/check_paths.h"
#include "driver/console_violations.h"
#include "driver/pasted_path.h"
#include "platform/console.h"
#include "platform/interrupted_file.h"
#include "platform/text_file.h"
#include "texts/texts.h"

namespace {

enum RunOutcome { kRunCompleted, kRunFailed };

void removeLineEnd(char* path) {
    size_t length = strlen(path);
    if (length > 0 && path[length - 1] == '\n') path[length - 1] = '\0';
}

void askForPath(const char* prompt, char* path) {
    consoleWriteText(prompt);
    path[0] = '\0';  // end of input leaves an empty path
    consoleReadLine(path, kPathLimit + 1);
}

// Copies an argument into path, or keeps it aside when it does not fit.
void takePathArgument(const char* argument, char* path, const char** overlong) {
    path[0] = '\0';
    *overlong = nullptr;
    if (strlen(argument) > static_cast<size_t>(kPathLimit))
        *overlong = argument;
    else
        strcpy(path, argument);
}

// Takes the two arguments as the paths, or asks for both: a typed path
// loses its newline and the quotation marks it was pasted in.
void readPaths(int argumentCount, char* const* arguments, CheckPaths* paths) {
    paths->overlongTemplatePath = nullptr;
    paths->overlongAnswerPath = nullptr;
    if (argumentCount == 3) {
        takePathArgument(arguments[1], paths->templatePath,
                         &paths->overlongTemplatePath);
        takePathArgument(arguments[2], paths->answerPath,
                         &paths->overlongAnswerPath);
    } else {
        askForPath(kTemplatePathPrompt, paths->templatePath);
        askForPath(kAnswerPathPrompt, paths->answerPath);
        removeLineEnd(paths->templatePath);
        removeLineEnd(paths->answerPath);
        // Only typed paths: the shell has already taken the quotation
        // marks off an argument, and any left are part of its name.
        takePastedPath(paths->templatePath);
        takePastedPath(paths->answerPath);
    }
    strcpy(paths->maskedPath, paths->answerPath);
    strcat(paths->maskedPath, kMaskedPathSuffix);
}

void reportFailure(const char* format, const char* path) {
    consolePrint(format, path);
    waitForKey();
}

// One check of the two files: open, pass, close, compare. The masked copy
// is left for the examinee to look at until the closing prompt is answered.
RunOutcome runCheck(const CheckPaths* paths, TextInput* answer, TextOutput* masked) {
    if (paths->overlongTemplatePath != nullptr) {
        reportFailure(kTemplateOpenFailed, paths->overlongTemplatePath);
        return kRunFailed;
    }
    if (!canOpenForReading(paths->templatePath)) {
        reportFailure(kTemplateOpenFailed, paths->templatePath);
        return kRunFailed;
    }
    if (paths->overlongAnswerPath != nullptr) {
        reportFailure(kAnswerOpenFailed, paths->overlongAnswerPath);
        return kRunFailed;
    }
    if (!openTextInput(answer, paths->answerPath)) {
        reportFailure(kAnswerOpenFailed, paths->answerPath);
        return kRunFailed;
    }
    if (!createMaskedFile(masked, paths->maskedPath, paths->templatePath, answer)) {
        closeTextInput(answer);
        reportFailure(kMaskedCreateFailed, paths->maskedPath);
        return kRunFailed;
    }
    // The copy is the tool's own from here on: an interrupt, at the
    // closing prompt above all, leaves none behind.
    removeFileIfInterrupted(paths->maskedPath);
    consoleWriteText(kLimitCheckHeading);
    const PassOptions options = {consoleViolations(), false};
    PassOutcome outcome = runPass(answer, masked, &options);
    closeTextInput(answer);
    if (!closeTextOutput(masked)) {
        // A full disk or an I/O error cut the copy short: compared, it
        // would show the examinee changes they never made.
        removeFile(paths->maskedPath);
        forgetInterruptedFile();
        reportFailure(kMaskedCreateFailed, paths->maskedPath);
        return kRunFailed;
    }
    if (outcome.errorCount == 0) runComparison(paths);
    return kRunCompleted;
}

}  // namespace

int waitForKey() {
    consoleDiscardPendingLine();
    return consoleReadChar();
}

int runDriver(int argumentCount, char* const* arguments) {
    // Large records live outside the stack frame of every call.
    static CheckPaths paths;
    static TextInput answer;
    static TextOutput masked;
    readPaths(argumentCount, arguments, &paths);
    buildCompareCommand(&paths);
    for (;;) {
        if (runCheck(&paths, &answer, &masked) == kRunFailed) {
            consoleFlush();
            return 1;
        }
        consoleWriteText(kClosingPrompt);
        int key = waitForKey();
        removeFile(paths.maskedPath);
        forgetInterruptedFile();
        if (key != 'r' && key != 'R') break;
        consoleWriteText(kRepeatSeparator);
    }
    consoleFlush();
    return 0;
}
