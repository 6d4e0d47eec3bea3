/*
 * Finds text that a NUL or a Ctrl-Z byte hides from the check, and the check's violations that
 * show only once those bytes stop hiding. findHiddenLines gathers what follows a NUL in each piece
 * the check reads and every line after the first Ctrl-Z, keeping only text with more than blanks
 * in it. violationsWithHiddenBytes analyses a copy with Ctrl-Z dropped and NUL turned into a
 * space, and reports each violation of that copy that the first analysis did not have.
 */
#include "audit/hidden_text.h"

#include <algorithm>


namespace {

// Whether hidden bytes hold anything an examinee could have written there:
// more than blanks, line ends and the bytes that hide.
bool holdsMore(std::string_view bytes) {
    // The length is given because the set holds a NUL, at which a plain C string would end.
    return bytes.find_first_not_of(std::string_view(" \t\r\n\0\x1a", 6)) != std::string_view::npos;
}

// The rest of each piece the check reads after a NUL in it.
void addHiddenAfterNul(const FileAnalysis& analysis, std::vector<HiddenLine>* hidden) {
    // Pass lines count from 1, one per entry of passLineStarts; each is reported under the source
    // line it maps back to.
    for (int32_t line = 1; line <= static_cast<int32_t>(analysis.passLineStarts.size()); ++line) {
        std::string_view piece = analysis.passLineText(line);
        size_t nul = piece.find('\0');
        if (nul == std::string_view::npos) continue;
        std::string_view rest = piece.substr(nul + 1);
        // A trailing line end is not part of the hidden text.
        if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
        if (holdsMore(rest))
            hidden->push_back({FlagKind::kNul, analysis.sourceLineOfPassLine(line), std::string(rest)});
    }
}

// Each line after the first Ctrl-Z, the rest of its own line first.
void addHiddenAfterControlZ(std::string_view raw, std::vector<HiddenLine>* hidden) {
    size_t controlZ = raw.find('\x1a');
    if (controlZ == std::string_view::npos) return;
    int line = 1 + static_cast<int>(std::count(raw.begin(), raw.begin() + controlZ, '\n'));
    std::string_view rest = raw.substr(controlZ + 1);
    while (!rest.empty()) {
        size_t newline = rest.find('\n');
        std::string_view bytes = rest.substr(0, newline);
        // Splitting at '\n' leaves the CR of a CRLF line end behind.
        if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
        if (holdsMore(bytes)) hidden->push_back({FlagKind::kControlZ, line, std::string(bytes)});
        if (newline == std::string_view::npos) break;
        rest.remove_prefix(newline + 1);
        ++line;
    }
}

}  // namespace

std::vector<HiddenLine> findHiddenLines(std::string_view raw, const FileAnalysis& analysis) {
    std::vector<HiddenLine> hidden;
    // Each search runs only when the first analysis already flagged its byte.
    if (analysis.hasFlag(FlagKind::kNul)) addHiddenAfterNul(analysis, &hidden);
    if (analysis.hasFlag(FlagKind::kControlZ)) addHiddenAfterControlZ(raw, &hidden);
    return hidden;
}

bool violationsWithHiddenBytes(std::string_view raw, const FileAnalysis& analysis,
                               uint64_t budget, PassBuffers* buffers, FileAnalysis* revealed,
                               std::vector<CheckViolation>* more) {
    std::string bytes;
    bytes.reserve(raw.size());
    for (char c : raw) {
        if (c == '\x1a') continue;
        // NUL becomes a space rather than vanishing, so that the text on either side of it stays
        // apart.
        bytes += c == '\0' ? ' ' : c;
    }
    // The copy's size comes out of the budget, which stops at zero rather than wrapping.
    uint64_t left = budget > bytes.size() ? budget - bytes.size() : 0;
    if (analyseFile(bytes, left, buffers, revealed) != AnalysisOutcome::kAnalysed) return false;
    // Each match removes one violation from this copy, so duplicates pair off one to one: two
    // identical violations in the first analysis match two in revealed, and a third is added to
    // more.
    std::vector<CheckViolation> seen = analysis.violations;
    for (const CheckViolation& violation : revealed->violations) {
        auto same = std::find_if(seen.begin(), seen.end(), [&](const CheckViolation& other) {
            return other.line == violation.line && other.message == violation.message;
        });
        if (same != seen.end())
            seen.erase(same);
        else
            more->push_back(violation);
    }
    // False only when the copy could not be analysed, and then nothing is added to more.
    return true;
}
