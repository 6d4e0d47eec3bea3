// answer-audit template SOURCE [-o TEMPLATE [--force] [--line-ends crlf|lf]]
#include "audit/template/template_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "audit/analysis/readable_text.h"
#include "audit/analysis/template_check.h"
#include "audit/analysis/text_encoding.h"
#include "audit/output/counted_words.h"
#include "audit/output/report_file.h"
#include "audit/run/complain.h"
#include "audit/run/template_reading.h"
#include "audit/template/template_output.h"
#include "compare/text_comparison.h"
#include "platform/error_text.h"
#include "platform/file_identity.h"
#include "platform/interruption.h"
#include "platform/memory_budget.h"
#include "platform/path_text.h"
#include "platform/whole_file.h"

namespace {

// Writes the bytes as they are, embedded NULs included, and ignores the result of fwrite;
// runTemplateCommand checks stdout for errors once, after everything is printed.
void print(const std::string& text) {
    fwrite(text.data(), 1, text.size(), stdout);
}

// A path as the report shows it, safe on a terminal however it gets there
// (directly, through tee, or later from a file).
std::string shownPath(const std::string& path) {
    return terminalSafe(nativePathToUtf8(path));
}

void printPlaces(const TemplateCheck& check) {
    print("marked places:\n");
    if (check.places.empty()) print("  none\n");
    for (const TemplatePlace& place : check.places) {
        std::string line = "  " + findingPlace(place.line) + ": " + describePlace(place);
        if (place.kind == kRegionBeginLine)
            line += place.closingLine > 0 ? " (End at line " + std::to_string(place.closingLine) + ")"
                                          : " (no End)";
        if (place.kind == kLineSlotMarker && place.closingLine > 0)
            line += " (slot line " + std::to_string(place.closingLine) + ")";
        print(line + "\n");
    }
}

// Text from a file or a finding, safe on a terminal wherever it is written.
std::string shown(const std::string& text) {
    return terminalSafe(text);
}

// The heading carries the count, so "problems" with three findings prints "problems (3):" followed
// by three indented lines.
void printFindings(const std::string& heading, const std::vector<TemplateFinding>& findings) {
    print(heading + " (" + std::to_string(findings.size()) + "):\n");
    for (const TemplateFinding& finding : findings)
        print("  " + findingPlace(finding.line) + ": " + shown(finding.message) + "\n");
}

// Prints the parts in a fixed order: places, problems, warnings (only when there are any),
// reference code, then distributable form. When output is made, writeOutput calls this after
// removing the problems GBK cures, so the report matches the final count.
void printReport(const TemplateCheck& check) {
    printPlaces(check);
    if (check.problems.empty())
        print("problems: none\n");
    else
        printFindings("problems", check.problems);
    if (!check.warnings.empty()) printFindings("warnings, no problems", check.warnings);
    if (check.referenceViolations.empty()) {
        print("reference code: within its limits\n");
    } else {
        print("reference code breaks its limits (" +
              std::to_string(check.referenceViolations.size()) + "):\n");
        // Violation messages are converted from GBK to UTF-8 before being made terminal-safe;
        // finding messages are not converted.
        for (const CheckViolation& violation : check.referenceViolations)
            print("  " + shown(gbkToUtf8(violation.message)) + "\n");
    }
    if (check.distributable) {
        print("distributable form: the file is in it already\n");
    } else {
        printFindings("distributable form: the file is not in it; it differs", check.formDifferences);
    }
}

// Refuses, before anything is read, a destination that is no plain file's
// path or that is the source itself, by any name.
bool destinationAcceptable(const TemplateOptions& options) {
    // A template must land in a file, so "-" is refused before the path itself is checked.
    if (options.output == "-") {
        complain("cannot write the template to standard output: give -o a file's path");
        return false;
    }
    std::string error;
    if (!ReportFile::acceptable(options.output, &error)) {
        complain("cannot create " + options.output + " (" + error + ")");
        return false;
    }
    // Compares file identities rather than names, so another name for the source is also refused.
    // When either file cannot be identified, as with a destination that does not exist yet, the
    // check lets it pass.
    FileIdentity source;
    FileIdentity destination;
    if (identifyFile(options.source.c_str(), &source) &&
        identifyFile(options.output.c_str(), &destination) && source == destination) {
        complain("cannot create " + options.output + ": it is the template source itself");
        return false;
    }
    return true;
}

// Writes the template beside its destination and moves it into place
// whole: a failure or an interrupt leaves the destination as it was.
bool writeTemplate(const std::string& path, const std::string& bytes) {
    ReportFile file;
    std::string error;
    if (!file.open(path, &error)) {
        complain(error);
        return false;
    }
    file.stream()->write(bytes);
    // The write's result is not checked; only commit's result decides success.
    if (!file.commit(&error)) {
        complain(error);
        return false;
    }
    return true;
}

// Any other value, including an empty option, keeps the source's line ends.
LineEndChoice lineEndChoice(const std::string& option) {
    if (option == "crlf") return LineEndChoice::kCrLf;
    if (option == "lf") return LineEndChoice::kLf;
    return LineEndChoice::kAsSource;
}

std::string problemCount(size_t count) {
    return counted(count, "problem", "problems");
}

// -o: the output made, checked, and written where no problem remains in it
// (or --force asks). Returns the problems it adds to the source's, or -1
// where the run failed.
int writeOutput(const TemplateOptions& options, TemplateCheck* check) {
    TemplateOutput output;
    bool made = makeTemplateOutput(*check, lineEndChoice(options.lineEnds), &output);
    // This must come before printReport and the count, or problems that the GBK output no longer
    // has would still be printed and counted.
    if (made && output.convertedFromUtf8) {
        // The GBK written cures what UTF-8 alone made a problem.
        auto& problems = check->problems;
        problems.erase(std::remove_if(problems.begin(), problems.end(),
                                      [](const TemplateFinding& f) { return f.curedByGbk; }),
                       problems.end());
    }
    TemplateCheck written;
    // The bytes to be written are checked as a template in their own right; this fails only on the
    // memory budget, and then the run fails with -1.
    if (made && !checkTemplate(output.bytes, comparisonMemoryBudget(), &written)) {
        complain("the template for " + options.output + " is too large to check within the memory budget");
        return -1;
    }
    printReport(*check);
    const std::string destination = shownPath(options.output);
    // The report is already printed; returning 0 adds nothing, so the caller still counts the
    // source's own problems.
    if (!made) {
        print("not written: " + destination +
              " would be GBK, and characters in the source have no GBK form (above)\n");
        return 0;
    }
    // Problems of what is written that the source's own do not tell.
    size_t remaining = check->problems.size();
    int added = 0;
    // The written output's problems are counted only when the source has none, so one fault is not
    // counted twice. A clean source whose output has 2 problems gives remaining 2 and added 2; a
    // source with 3 problems gives remaining 3 and added 0, whatever the output holds.
    if (remaining == 0 && !written.problems.empty()) {
        printFindings("problems in the template it would write", written.problems);
        remaining = written.problems.size();
        added = static_cast<int>(remaining);
    }
    print("output: " +
          std::string(output.convertedFromUtf8
                          ? "converted from UTF-8 to GBK, as every character has a GBK form"
                          : "GBK, as the source") +
          "; " + output.lineEndsNote + "\n");
    // Without --force, nothing is written; returning added keeps those problems in the caller's
    // count and exit status.
    if (remaining > 0 && !options.force) {
        print("not written: " + problemCount(remaining) + " would remain in " + destination +
              "; fix " + (remaining == 1 ? "it" : "them") +
              ", or give --force to write it all the same\n");
        return added;
    }
    if (!writeTemplate(options.output, output.bytes)) return -1;
    if (remaining > 0)
        print("wrote the distributable template to " + destination + " all the same (--force): " +
              problemCount(remaining) + (remaining == 1 ? " remains" : " remain") +
              " in it, and examinees' checks may fail\n");
    else
        print("wrote the distributable template to " + destination + "\n");
    return added;
}

}  // namespace

int runTemplateCommand(const TemplateOptions& options) {
    // The destination is refused before the source is read, so a bad -o fails at once with status
    // 2.
    if (!options.output.empty() && !destinationAcceptable(options)) return 2;
    catchInterrupts();
    TemplateCheck check;
    if (!readAndCheckTemplate(options.source, comparisonMemoryBudget(), &check))
        return 2;
    print("template: " + shownPath(options.source) + "\n");
    int added = 0;
    if (options.output.empty()) {
        printReport(check);
    } else {
        added = writeOutput(options, &check);
        if (added < 0) return 2;
    }
    // Sums the source's problems (after any GBK cure), its reference violations, and the problems
    // writing added. For example, 1 + 2 + 0 prints "3 problems" and exits 1.
    size_t count = check.problems.size() + check.referenceViolations.size() + static_cast<size_t>(added);
    print(count == 0 ? std::string("sound\n") : problemCount(count) + "\n");
    // Since print ignores write errors, stdout is flushed and checked here. A failure gives 2 even
    // when the template file was already written.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        complain(std::string("cannot write to standard output: ") + errorText(errno));
        return 2;
    }
    return count == 0 ? 0 : 1;
}
