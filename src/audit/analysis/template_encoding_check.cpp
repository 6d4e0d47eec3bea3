/*
 * Adds problems about the template's bytes and encoding to a TemplateCheck. For a UTF-8 file, each
 * line of the distributable form that holds characters with no GBK form becomes a problem, and
 * convertsToGbk is cleared. Each flag from the analysis is then turned into a problem, and some
 * are marked as cured by writing the file in GBK.
 */
#include "audit/analysis/template_encoding_check.h"

#include <string>
#include <string_view>
#include <vector>

#include "audit/analysis/text_encoding.h"
#include "platform/text_file.h"

namespace {

void problem(TemplateCheck* check, int line, std::string message, bool curedByGbk = false) {
    check->problems.push_back({line, std::move(message), curedByGbk});
}

// Each line of a UTF-8 file's form that holds characters GBK cannot
// hold, named by its line in the file; reference code in the places is
// not in the form, and does not count.
void findCharactersWithoutGbk(TemplateCheck* check) {
    const FileAnalysis& analysis = check->analysis;
    std::string_view form = analysis.form;
    size_t index = 0;
    // index counts the form's lines from 0, in step with analysis.formLines.
    for (size_t start = 0; start < form.size(); ++index) {
        size_t newline = form.find('\n', start);
        size_t end = newline == std::string_view::npos ? form.size() : newline;
        std::string_view text = form.substr(start, end - start);
        // A known three-byte sequence at the very start of the form is dropped before the first
        // line is tested.
        if (start == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        // Where no newline follows, start moves past the form's end, which ends the loop.
        start = end + 1;
        std::vector<std::string> missing = charactersWithoutGbk(text);
        if (missing.empty()) continue;
        check->convertsToGbk = false;
        std::string named;
        for (const std::string& character : missing)
            named += (named.empty() ? "" : ", ") + character + " (" + codePointName(character) + ")";
        // A line with no formLines entry is reported as file-wide, at 0.
        int line = index < analysis.formLines.size() ? analysis.formLines[index].sourceLine : 0;
        problem(check, line, (missing.size() == 1 ? "the character " : "the characters ") + named +
                          (missing.size() == 1 ? " has" : " have") +
                          " no GBK form: the template cannot be written in GBK");
    }
}

}  // namespace

void checkEncoding(TemplateCheck* check) {
    const FileAnalysis& analysis = check->analysis;
    // This runs before the flag loop, because the UTF-8 and byte-order-mark problems read
    // convertsToGbk.
    if (analysis.utf8) findCharactersWithoutGbk(check);
    for (const Flag& flag : analysis.flags) {
        // Invalid GBK is reported only for a file not read as UTF-8, since a UTF-8 file's bytes
        // are not GBK anyway.
        if (flag.kind == FlagKind::kUtf8)
            problem(check, flag.line,
                    std::string("the file is UTF-8, not GBK: every examinee's comparison "
                                "would show differences") +
                        (check->convertsToGbk ? "; every character has a GBK form, and -o "
                                                "writes the template in GBK"
                                              : ""),
                    check->convertsToGbk);
        else if (flag.kind == FlagKind::kInvalidGbk && !analysis.utf8)
            problem(check, flag.line, "bytes that are not GBK");
        else if (flag.kind == FlagKind::kByteOrderMark)
            problem(check, flag.line, "a UTF-8 byte-order mark", analysis.utf8 && check->convertsToGbk);
        else if (flag.kind == FlagKind::kNul)
            problem(check, flag.line, "a NUL byte: the rest of its line is invisible to the check");
        else if (flag.kind == FlagKind::kControlZ)
            problem(check, flag.line, "a Ctrl-Z byte: what follows it is invisible to the check");
        else if (flag.kind == FlagKind::kLongLine)
            problem(check, flag.line, "a line over " + std::to_string(kLineReadLimit) +
                                   " bytes: the check reads it in pieces");
    }
}
