#include "audit/template/template_output.h"

#include <string_view>

#include "audit/analysis/text_encoding.h"
#include "platform/gbk_conversion.h"

namespace {

// The line ends to write, and why, in words.
bool chooseCrLf(const TemplateCheck& check, LineEndChoice choice, std::string* note) {
    switch (choice) {
    case LineEndChoice::kCrLf:
        *note = "CR LF line ends, as --line-ends asks";
        return true;
    case LineEndChoice::kLf:
        *note = "LF line ends, as --line-ends asks";
        return false;
    case LineEndChoice::kAsSource:
        break;
    }
    const uint64_t crlf = check.crlfLineEnds;
    const uint64_t lf = check.lfLineEnds;
    if (crlf == 0 && lf == 0) {
        // Nothing to keep: the exam's Windows editors save CR LF.
        *note = "CR LF line ends: the source has none to keep";
        return true;
    }
    if (crlf == 0 || lf == 0) {
        *note = crlf > 0 ? "CR LF line ends, as in the source" : "LF line ends, as in the source";
        return crlf > 0;
    }
    // Mixed: the more frequent, CR LF on a tie.
    bool chosen = crlf >= lf;
    *note = std::string(chosen ? "CR LF" : "LF") + " line ends, the source's more frequent (it mixes " +
            std::to_string(crlf) + " CR LF and " + std::to_string(lf) +
            " LF); --line-ends chooses";
    return chosen;
}

}  // namespace

bool makeTemplateOutput(const TemplateCheck& check, LineEndChoice choice, TemplateOutput* output) {
    *output = TemplateOutput();
    std::string_view form = check.analysis.form;
    std::string gbk;
    if (check.analysis.utf8) {
        if (!check.convertsToGbk) return false;
        // A byte-order mark has no GBK form, and a GBK file has none.
        if (form.substr(0, 3) == "\xEF\xBB\xBF") form.remove_prefix(3);
        if (!convertUtf8ToGbk(form, &gbk)) return false;
        form = gbk;
        output->convertedFromUtf8 = true;
    }
    output->crlf = chooseCrLf(check, choice, &output->lineEndsNote);
    if (!output->crlf) {
        output->bytes.assign(form.data(), form.size());
        return true;
    }
    // The form's line ends are LF alone (the analysis reads in text mode).
    output->bytes.reserve(form.size() + form.size() / 8);
    for (char c : form) {
        if (c == '\n') output->bytes += '\r';
        output->bytes += c;
    }
    return true;
}
