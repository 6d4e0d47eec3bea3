// The staff's template check over arbitrary bytes.
//
// Checked: every place, problem and difference names a line of the file
// (or none, 0, for the file as a whole); places come in the file's order,
// a region's End and a line slot's slot line after their marker; and the
// distributable form is what the examinee's tool writes as its masked copy
// wherever that tool leaves nothing out (no violation); the template -o
// writes is that form, made GBK, with the line ends asked for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "audit/analysis/template_check.h"
#include "audit/template/template_output.h"
#include "output_capture.h"
#include "pass_on_bytes.h"

namespace {

void fail(const char* what, const std::string& detail = "") {
    fprintf(stderr, "template check invariant broken: %s\n%s\n", what, detail.c_str());
    abort();
}

// The file's lines as an editor counts them, what follows a Ctrl-Z
// included.
int linesOf(const std::string& bytes) {
    int lines = 0;
    for (char c : bytes) lines += c == '\n';
    return lines + (!bytes.empty() && bytes.back() != '\n');
}

void checkLine(int line, int lines, const char* what) {
    if (line < 0 || line > lines) fail(what, std::to_string(line) + " of " + std::to_string(lines));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startOutputCapture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    TemplateCheck check;
    // A budget that lets through all but forms of many thousands of lines.
    if (!checkTemplate(bytes, 16u << 20, &check)) return -1;
    const FileAnalysis& analysis = check.analysis;
    const int lines = linesOf(bytes);
    int previous = 0;
    for (const TemplatePlace& place : check.places) {
        checkLine(place.line, lines, "a place outside the file");
        if (place.line < previous) fail("places out of order");
        previous = place.line;
        if (place.closingLine != 0 && place.closingLine <= place.line)
            fail("a place closed before it began", describePlace(place));
        if (describePlace(place).empty()) fail("a place without a description");
    }
    for (const TemplateFinding& problem : check.problems)
        checkLine(problem.line, lines, "a problem outside the file");
    for (const TemplateFinding& warning : check.warnings)
        checkLine(warning.line, lines, "a warning outside the file");
    for (const TemplateFinding& difference : check.formDifferences)
        checkLine(difference.line, lines, "a difference outside the file");
    if (check.distributable != check.formDifferences.empty())
        fail("the form is said to differ, with no difference named, or the reverse");
    PassRun run = runPassOn(bytes);
    if (run.errorCount != static_cast<int32_t>(analysis.violations.size()))
        fail("the analysis counts other violations than the examinee's tool");
    if (analysis.violations.empty() && run.masked != analysis.form)
        fail("the distributable form is not the examinee's tool's masked copy", analysis.form);
    // What -o writes: the form itself, in GBK, its LF made CR LF.
    TemplateOutput output;
    const bool made = makeTemplateOutput(check, LineEndChoice::kCrLf, &output);
    if (made != (!analysis.utf8 || check.convertsToGbk))
        fail("a template made where a character has no GBK form, or none where all have");
    if (made && !analysis.utf8) {
        std::string lf;
        for (size_t i = 0; i < output.bytes.size(); ++i)
            if (!(output.bytes[i] == '\r' && i + 1 < output.bytes.size() && output.bytes[i + 1] == '\n'))
                lf += output.bytes[i];
        if (lf != analysis.form) fail("the template written is not the distributable form", output.bytes);
    }
    return 0;
}
