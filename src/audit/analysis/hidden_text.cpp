#include "audit/analysis/hidden_text.h"

#include <algorithm>


namespace {

// Whether hidden bytes hold anything an examinee could have written there:
// more than blanks, line ends and the bytes that hide.
bool holdsMore(std::string_view bytes) {
    return bytes.find_first_not_of(std::string_view(" \t\r\n\0\x1a", 6)) != std::string_view::npos;
}

// Keeps a hidden line, its bytes and the line's bytes before them taken
// from charge; before is null on a line wholly hidden.
bool add(FlagKind by, int line, std::string_view bytes, const std::string_view* before,
         MemoryCharge* charge, std::vector<HiddenLine>* hidden) {
    size_t beforeSize = before != nullptr ? before->size() : 0;
    if (!charge->take(vectorBytes<HiddenLine>(1) + stringBytes(bytes.size()) + stringBytes(beforeSize)))
        return false;
    hidden->push_back({by, line, std::string(bytes),
                       before != nullptr ? std::string(*before) : std::string(), before != nullptr});
    return true;
}

// The rest of each piece the check reads after a NUL in it.
bool addHiddenAfterNul(const FileAnalysis& analysis, MemoryCharge* charge,
                       std::vector<HiddenLine>* hidden) {
    for (int32_t line = 1; line <= static_cast<int32_t>(analysis.passLineStarts.size()); ++line) {
        std::string_view piece = analysis.passLineText(line);
        size_t nul = piece.find('\0');
        if (nul == std::string_view::npos) continue;
        std::string_view rest = piece.substr(nul + 1);
        if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
        std::string_view before = piece.substr(0, nul);
        if (holdsMore(rest) &&
            !add(FlagKind::kNul, analysis.sourceLineOfPassLine(line), rest, &before, charge, hidden))
            return false;
    }
    return true;
}

// Each line after the first Ctrl-Z, the rest of its own line first.
bool addHiddenAfterControlZ(std::string_view raw, MemoryCharge* charge,
                            std::vector<HiddenLine>* hidden) {
    size_t controlZ = raw.find('\x1a');
    if (controlZ == std::string_view::npos) return true;
    int line = 1 + static_cast<int>(std::count(raw.begin(), raw.begin() + controlZ, '\n'));
    const size_t newlineBefore = controlZ == 0 ? std::string_view::npos : raw.rfind('\n', controlZ - 1);
    const size_t lineStart = newlineBefore == std::string_view::npos ? 0 : newlineBefore + 1;
    const std::string_view before = raw.substr(lineStart, controlZ - lineStart);
    const int controlZLine = line;
    std::string_view rest = raw.substr(controlZ + 1);
    while (!rest.empty()) {
        size_t newline = rest.find('\n');
        std::string_view bytes = rest.substr(0, newline);
        if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
        if (holdsMore(bytes) &&
            !add(FlagKind::kControlZ, line, bytes, line == controlZLine ? &before : nullptr, charge, hidden))
            return false;
        if (newline == std::string_view::npos) break;
        rest.remove_prefix(newline + 1);
        ++line;
    }
    return true;
}

}  // namespace

bool findHiddenLines(std::string_view raw, const FileAnalysis& analysis, MemoryCharge* charge,
                     std::vector<HiddenLine>* hidden) {
    return (!analysis.hasFlag(FlagKind::kNul) || addHiddenAfterNul(analysis, charge, hidden)) &&
           (!analysis.hasFlag(FlagKind::kControlZ) || addHiddenAfterControlZ(raw, charge, hidden));
}

bool violationsWithHiddenBytes(std::string_view raw, const FileAnalysis& analysis,
                               MemoryCharge* charge, PassBuffers* buffers, FileAnalysis* revealed,
                               std::vector<CheckViolation>* more) {
    if (!charge->take(raw.size() + 1)) return false;
    std::string bytes;
    bytes.reserve(raw.size());
    for (char c : raw) {
        if (c == '\x1a') continue;
        bytes += c == '\0' ? ' ' : c;
    }
    if (analyseFile(bytes, charge, buffers, revealed) != AnalysisOutcome::kAnalysed) return false;
    // Both lists come in the order of their lines: a violation seen as the
    // file stands is one of the same line with the same message.
    const std::vector<CheckViolation>& seen = analysis.violations;
    if (!charge->take(seen.size() / 8 + 1)) return false;
    std::vector<bool> matched(seen.size(), false);
    size_t first = 0;  // the first seen violation of the line at hand, or later
    for (const CheckViolation& violation : revealed->violations) {
        while (first < seen.size() && seen[first].line < violation.line) ++first;
        bool found = false;
        for (size_t i = first; i < seen.size() && seen[i].line == violation.line && !found; ++i) {
            if (!matched[i] && seen[i].message == violation.message) matched[i] = found = true;
        }
        if (found) continue;
        if (!charge->take(vectorBytes<CheckViolation>(1) + stringBytes(violation.message.size())))
            return false;
        more->push_back(violation);
    }
    return true;
}
