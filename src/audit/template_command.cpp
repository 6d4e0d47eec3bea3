// answer-audit template SOURCE [-o TEMPLATE]
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "audit/commands.h"
#include "audit/error_text.h"
#include "audit/readable_text.h"
#include "audit/template_check.h"
#include "audit/text_encoding.h"
#include "compare/text_comparison.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace {

// Writes the bytes unchanged; a failed write shows later in runTemplateCommand's ferror check.
void print(const std::string& text) {
    fwrite(text.data(), 1, text.size(), stdout);
}

std::string at(int line) {
    return line > 0 ? "line " + std::to_string(line) : "file";
}

std::string shownPath(const std::string& path) {
    std::string utf8 = nativePathToUtf8(path);
    // Control characters are defused only when the text goes to a terminal; redirected output
    // keeps the UTF-8 as it is.
    return standardOutputIsTerminal() ? terminalSafe(utf8) : utf8;
}

void printPlaces(const TemplateCheck& check) {
    print("marked places:\n");
    if (check.places.empty()) print("  none\n");
    for (const TemplatePlace& place : check.places) {
        std::string line = "  " + at(place.line) + ": " + describePlace(place);
        // A region without an End shows so here, matching the problem reported for it.
        if (place.kind == kRegionBeginLine)
            line += place.closingLine > 0 ? " (End at line " + std::to_string(place.closingLine) + ")"
                                          : " (no End)";
        if (place.kind == kLineSlotMarker && place.closingLine > 0)
            line += " (slot line " + std::to_string(place.closingLine) + ")";
        print(line + "\n");
    }
}

void printFindings(const char* heading, const std::vector<TemplateFinding>& findings) {
    print(std::string(heading) + " (" + std::to_string(findings.size()) + "):\n");
    for (const TemplateFinding& finding : findings)
        print("  " + at(finding.line) + ": " + finding.message + "\n");
}

void printReport(const TemplateCheck& check) {
    printPlaces(check);
    if (check.problems.empty())
        print("problems: none\n");
    else
        printFindings("problems", check.problems);
    if (check.referenceViolations.empty()) {
        print("reference code: within its limits\n");
    } else {
        print("reference code breaks its limits (" +
              std::to_string(check.referenceViolations.size()) + "):\n");
        for (const CheckViolation& violation : check.referenceViolations)
            print("  " + gbkToUtf8(violation.message) + "\n");
    }
    // Form differences are listed but never counted as problems.
    if (check.distributable) {
        print("distributable form: the file is in it already\n");
    } else {
        print("distributable form: the file is not in it; it differs (" +
              std::to_string(check.formDifferences.size()) + "):\n");
        for (const TemplateFinding& finding : check.formDifferences)
            print("  " + at(finding.line) + ": " + finding.message + "\n");
    }
}

// Writes the form with the platform's line ends; never over the source,
// through a symbolic link, or into anything but a plain file.
bool writeForm(const TemplateOptions& options, const std::string& form) {
    auto output = std::make_unique<TextOutput>();
    // The source path is passed so creation can refuse to write over it.
    if (!createMaskedFile(output.get(), options.output.c_str(), options.source.c_str(), nullptr)) {
        complain("cannot create " + options.output +
                 " (it must not be the source itself, a symbolic link or a folder)");
        return false;
    }
    writeTextOutput(output.get(), form.data(), form.size());
    if (!closeTextOutput(output.get())) {
        // A file not written whole is removed rather than left partial.
        removeFile(options.output.c_str());
        complain("cannot write " + options.output + " whole: " + errorText(errno));
        return false;
    }
    return true;
}

}  // namespace

void complain(const std::string& message) {
    // A message may name a path, in the system's encoding where that is
    // not UTF-8; at a terminal nothing in it may steer it.
    std::string shown = "answer-audit: " + message;
    // A message naming a path in the system encoding is converted as a whole path.
    if (!isValidUtf8(shown)) shown = nativePathToUtf8(shown);
    if (standardErrorIsTerminal()) shown = terminalSafe(shown);
    shown += "\n";
    fwrite(shown.data(), 1, shown.size(), stderr);
}

bool readAndCheckTemplate(const std::string& path, uint64_t budget, PassBuffers* buffers,
                          TemplateCheck* check) {
    WholeFile file;
    // Cleared so that a non-zero errno after read comes from this read.
    errno = 0;
    WholeFile::Outcome outcome = file.read(path.c_str(), budget);
    if (outcome == WholeFile::kCannotOpen) {
        complain("cannot read the template " + path + (errno != 0 ? std::string(": ") + errorText(errno) : ""));
        return false;
    }
    // A failed check is reported as the budget being exceeded, the one way checkTemplate fails.
    if (outcome == WholeFile::kTooLarge || !checkTemplate(file.bytes(), budget, buffers, check)) {
        complain("the template " + path + " is too large to check within the memory budget");
        return false;
    }
    return true;
}

int runTemplateCommand(const TemplateOptions& options) {
    auto buffers = std::make_unique<PassBuffers>();
    TemplateCheck check;
    if (!readAndCheckTemplate(options.source, comparisonMemoryBudget(), buffers.get(), &check))
        return 2;
    print("template: " + shownPath(options.source) + "\n");
    printReport(check);
    if (!options.output.empty()) {
        // The report is already printed when a failed write returns 2.
        if (!writeForm(options, check.analysis.form)) return 2;
        print("wrote the distributable template to " + shownPath(options.output) + "\n");
    }
    // Warnings and form differences do not count: 2 problems and 1 reference violation print "3
    // problems" and exit 1.
    size_t count = check.problems.size() + check.referenceViolations.size();
    print(count == 0 ? std::string("sound\n")
                     : std::to_string(count) + (count == 1 ? " problem\n" : " problems\n"));
    // A failed standard output ends with 2 even where the template is sound.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        complain(std::string("cannot write to standard output: ") + errorText(errno));
        return 2;
    }
    return count == 0 ? 0 : 1;
}
