/*
 * Reads the template whole within the memory budget and checks it, complaining on standard error
 * when it cannot be opened or does not fit; it also lists the problems of a check that is not
 * sound.
 */
#include "audit/run/template_reading.h"

#include <cerrno>

#include "audit/analysis/template_check.h"
#include "audit/output/counted_words.h"
#include "audit/run/complain.h"
#include "platform/error_text.h"
#include "platform/whole_file.h"

bool readAndCheckTemplate(const std::string& path, uint64_t budget,
                          TemplateCheck* check) {
    WholeFile file;
    // errno is cleared so that a stale value is never shown when the open fails without setting
    // it.
    errno = 0;
    WholeFile::Outcome outcome = file.read(path.c_str(), budget);
    if (outcome == WholeFile::kCannotOpen) {
        complain("cannot read the template " + path + (errno != 0 ? std::string(": ") + errorText(errno) : ""));
        return false;
    }
    // A check that returns false gets the same message as a file over the budget.
    if (outcome == WholeFile::kTooLarge || !checkTemplate(file.bytes(), budget, check)) {
        complain("the template " + path + " is too large to check within the memory budget");
        return false;
    }
    return true;
}

void reportTemplateProblems(const std::string& path, const TemplateCheck& check) {
    if (check.sound()) return;
    size_t count = check.problems.size() + check.referenceViolations.size();
    complain("the template " + path + " has " + counted(count, "problem", "problems") +
             " (answer-audit template tells more):");
    for (const TemplateFinding& problem : check.problems)
        complain("  " + findingPlace(problem.line) +
                 ": " + problem.message);
}
