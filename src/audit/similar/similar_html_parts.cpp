#include "audit/similar/similar_pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "audit/output/counted_words.h"
#include "audit/output/html_assets.h"
#include "audit/output/html_text.h"

namespace similar_pages {

extern const char kCaution[] =
    "<p class=\"caution\">A score says how much rare code two submissions share, weighed by how "
    "few of this cohort wrote the same. It is not proof: read both answers side by side, ask "
    "whether the shared fragments could have been written apart, and hear the examinees.</p>\n";

// What the staff wrote in a decisions file (UTF-8): escaped, its control
// characters shown as pictures.
std::string pastHtml(const SimilarRun& run, uint32_t submission) {
    const std::string* folder = pastFolderOf(run, submission);
    if (folder == nullptr) return "";
    return " <span class=\"past\">(earlier year: " + pathAsHtml(*folder) + ")</span>";
}

std::string staffText(const std::string& utf8) {
    std::string html;
    appendVisible(&html, utf8);
    return html;
}

// The page of the pair at index (its rank less one), from another page.
std::string pageLink(size_t index) {
    char name[32];
    snprintf(name, sizeof name, "%05zu.html", index + 1);
    return name;
}

// Text as a CSS string's content: every ASCII byte but letters, digits
// and spaces as a hexadecimal escape, so that no quote, backslash, line
// end or "</style" can end the string or the style; UTF-8 past ASCII as is.
std::string cssString(const std::string& utf8) {
    std::string css;
    for (unsigned char c : utf8) {
        if (c >= 0x80 || std::isalnum(c) || c == ' ') {
            css += static_cast<char>(c);
        } else {
            char escape[8];
            snprintf(escape, sizeof escape, "\\%x ", c);
            css += escape;
        }
    }
    return css;
}

// What a page says at its foot: the cohort, the date, the tool's version
// and the command that made the report; on screen at the end, in print at
// the foot of every sheet (a margin box of the page, where no line of the
// page can run under it).
std::string printFooter(const SimilarRun& run) {
    const std::string words = counted(run.cohort->size(), "submission", "submissions") + " compared · written " +
                              run.date + " by answer-audit " + run.version + " · ";
    return "<footer class=\"print-footer\">" + escapeHtml(words) + "<code>" + staffText(run.command) +
           "</code></footer>\n<style>@media print { @page { @bottom-left { content: \"" + cssString(words + run.command) +
           "\"; font: 7pt system-ui, sans-serif; color: #444; vertical-align: top; padding-top: 3mm; "
           "border-top: 0.5pt solid #999; } } }</style>\n";
}

// The page of a whole submission (by its index in the cohort), from
// another page.
std::string fileViewLink(uint32_t submission) {
    char name[40];
    snprintf(name, sizeof name, "file-%05u.html", submission + 1);
    return name;
}

// The page of group number (from 1), from another page.
std::string groupLink(size_t number) {
    char name[32];
    snprintf(name, sizeof name, "group-%03zu.html", number);
    return name;
}

std::string head(const std::string& title, const std::string& styleLink) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" + title +
           "</title>\n<link rel=\"stylesheet\" href=\"" + styleLink + "\">\n</head>\n<body>\n";
}

std::string numberCell(int line) {
    return "<td class=\"number\">" + (line > 0 ? std::to_string(line) : std::string("+")) + "</td>";
}

// A submission's status and flags from this run's audit, in a line.
std::string statusHtml(const AuditFindings& audit) {
    std::string html = std::string("<span class=\"status status-") + statusName(audit.status) + "\">" +
                       statusName(audit.status) + "</span>";
    for (const Flag& flag : audit.flags)
        html += std::string(" <span class=\"flag\" title=\"") + escapeHtml(flagMeaning(flag.kind)) + "\">" +
                flagName(flag.kind) + (flag.line > 0 ? " (line " + std::to_string(flag.line) + ")" : "") +
                "</span>";
    if (audit.violationCount > 0) html += ", " + counted(audit.violationCount, "violation", "violations");
    return html;
}

// A violation in a line: where, the examinee's tool's message, the line.
std::string violationHtml(const ReportedViolation& violation, bool utf8, const std::string& lineLink) {
    return "<a href=\"" + lineLink + "\">line " + std::to_string(violation.sourceLine) + "</a>: " +
           lineAsHtml(violation.message, false) + ": <code>" + codeLineAsHtml(violation.lineText, utf8) +
           "</code>";
}


}  // namespace similar_pages
