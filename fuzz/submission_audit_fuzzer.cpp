// The staff's audit of one submission against one template, both from the
// fuzzer: the input's bytes up to the first line "=====" are the template,
// those after it the submission (without such a line, a small exam
// template and the whole input as the submission).
//
// Checked: the audit reports exactly the violations the examinee's tool
// prints for the same bytes; its status follows from its findings (hidden
// text first, code that changes the fixed text for a compiler a change); each
// violation shows no more than the piece of its line it was found in; a
// hidden line's bytes before what hid them stop there; every
// line number it reports lies in its file; each violation's marked place
// holds its line and counts only lines of it; its blank places are no more
// than its markers; its JSON line is valid JSON whose path reads back; and
// its page and the view of the whole file are made from its kept bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "audit/analysis/submission_audit.h"
#include "audit/analysis/template_check.h"
#include "audit/submissions/html_page.h"
#include "audit/submissions/reports.h"
#include "output_capture.h"
#include "pass_on_bytes.h"

namespace {

const char kSeparator[] = "\n=====\n";

const std::string kExamTemplate =
    "#include <stdio.h>\nint main(void)\n{\n    int i, sum = 0;\n"
    "/* User Code Begin(Limit: lines<=3, lineLen<=40) */\n\n\n\n/* User Code End */\n"
    "    /* userCode(<32) */\n    " + std::string(30, '_') + "\n    " + std::string(30, '_') +
    "  /* userCode(<32) */\n    return 0;\n}\n/* Program End */\n";

void fail(const char* what, const std::string& detail = "") {
    fprintf(stderr, "audit invariant broken: %s\n%s\n", what, detail.c_str());
    abort();
}

void checkLine(int line, size_t lines, const char* what) {
    if (line < 0 || static_cast<size_t>(line) > lines)
        fail(what, std::to_string(line) + " of " + std::to_string(lines));
}

void checkResult(const SubmissionResult& result, const PassRun& run, size_t submissionLines,
                 size_t templateFormLines) {
    std::string messages;
    for (const ReportedViolation& violation : result.violations) {
        messages += violation.message + "\n";
        checkLine(violation.sourceLine, submissionLines, "a violation outside the file");
        // What the check read when it found it: a piece at most, so that
        // reports grow with the file and no faster.
        if (violation.lineText.size() > static_cast<size_t>(kLineReadLimit) + 3 ||
            violation.lineText.find('\n') != std::string::npos)
            fail("a violation shows more than the piece it was found in", violation.lineText);
        if (violation.place < -1 || violation.place >= static_cast<int>(result.violationPlaces.size()))
            fail("a violation in a place that is not listed");
        if (violation.place >= 0) {
            const ReportedPlace& place = result.violationPlaces[static_cast<size_t>(violation.place)];
            if (violation.sourceLine < place.firstLine || violation.sourceLine > place.lastLine)
                fail("a violation outside its place", std::to_string(violation.sourceLine));
        }
    }
    for (const ReportedPlace& place : result.violationPlaces) {
        checkLine(place.lastLine, submissionLines, "a place outside the file");
        // A line read in pieces is counted as often as it has pieces.
        int before = place.firstLine;
        for (int line : place.countedLines) {
            if (line < before || line > place.lastLine) fail("a counted line out of order or outside its place");
            before = line;
        }
    }
    if (result.blankPlaces < 0 || static_cast<size_t>(result.blankPlaces) > submissionLines)
        fail("more blank places than the file has lines");
    if (messages != run.output) fail("violations other than the examinee's tool prints", messages);
    bool violations = !result.violations.empty(), changed = !result.differences.empty();
    // Code that changes the fixed text for a compiler changes it too.
    for (const StructureFinding& finding : result.structure)
        changed = changed || finding.kind == StructureKind::kCodeEffect;
    // Hidden text outranks every other finding.
    Status expected = !result.hidden.empty()  ? Status::kHidden
                      : violations && changed ? Status::kLimitsAndChanged
                      : violations          ? Status::kLimits
                      : changed             ? Status::kChanged
                                            : Status::kClean;
    if (result.status != expected) fail("a status that its findings do not give", statusName(result.status));
    // A hidden line's bytes before what hid them are of that line, and
    // come before the byte that hid them.
    for (const HiddenLine& hidden : result.hidden) {
        checkLine(hidden.line, submissionLines + 1, "hidden text outside the file");
        const char hider = hidden.by == FlagKind::kNul ? '\0' : '\x1a';
        if (!hidden.hiderOnLine && !hidden.before.empty()) fail("bytes before on a line wholly hidden");
        if (hidden.before.find('\n') != std::string::npos || hidden.before.find(hider) != std::string::npos)
            fail("the bytes before hidden text run past what hid them", hidden.before);
    }
    for (const ReportedBlock& block : result.differences) {
        if (block.templateLines.empty() && block.submissionLines.empty()) fail("an empty block");
        for (const ReportedLine& line : block.templateLines)
            checkLine(line.formLine, templateFormLines, "a template line outside its form");
        for (const ReportedLine& line : block.submissionLines)
            checkLine(line.sourceLine, submissionLines, "a submission line outside the file");
    }
    for (const StructureFinding& finding : result.structure) {
        checkLine(finding.line, submissionLines, "a structure finding outside the file");
        checkLine(finding.templateLine, templateFormLines, "a structure finding outside the template");
    }
    nlohmann::json object = nlohmann::json::parse(jsonLine(result));
    if (object["path"] != result.path) fail("the path does not read back");
}

size_t linesOf(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startOutputCapture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t separator = input.find(kSeparator);
    std::string templateBytes = kExamTemplate, submission = input;
    if (separator != std::string::npos) {
        templateBytes = input.substr(0, separator + 1);
        submission = input.substr(separator + sizeof kSeparator - 1);
    }
    constexpr uint64_t kBudget = 16u << 20;
    TemplateCheck check;
    if (!checkTemplate(templateBytes, kBudget, &check)) return -1;
    AuditTemplate auditTemplate = auditTemplateOf(&check);
    auditTemplate.keepBytes = true;
    SubmissionResult result =
        auditSubmissionBytes("s.c", submission, auditTemplate, kBudget);
    if (result.status == Status::kUnreadable) return -1;  // over the budget
    PassRun run = runPassOn(submission);
    checkResult(result, run, linesOf(submission), linesOf(check.analysis.form));
    if (result.bytes != submission) fail("the kept bytes are not the file's");
    const std::string page = submissionPage(result, "t.c", fileViewName(1)).middle;
    const std::string view = fileViewPage(result, pageFileName(1));
    if (page.find('\0') != std::string::npos || view.find('\0') != std::string::npos) fail("a NUL in a page");
    return 0;
}
