#include "audit/template_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "compare/text_comparison.h"
#include "texts/texts.h"

namespace {

constexpr std::string_view kPlaceholderText = kPlaceholder;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A line's text: past its indentation, without the blanks and the newline
// at its end.
std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (isBlank(line.back()) || line.back() == '\n')) line.remove_suffix(1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    return line;
}

// The line without blanks, ASCII letters in lower case: the form in which
// a marker that is misspelt in case or spacing still shows.
std::string loosened(std::string_view line) {
    std::string loose;
    for (char c : line) {
        if (isBlank(c)) continue;
        loose += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return loose;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The number of single-byte edits that turn a into b.
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// What follows "usercode" in a loosened line decides which marker it is
// meant for: a word close to "begin" or "end", or none (a slot).
const char* markerAfterUserCode(std::string_view rest) {
    if (editDistance(rest.substr(0, 5), "begin") <= 2) return kRegionBeginMarker;
    if (editDistance(rest.substr(0, 3), "end") <= 1) return kRegionEndMarker;
    return kSlotMarker;
}

// The marker a line that the check takes for none looks like, or nullptr.
const char* markerLookedLike(std::string_view text) {
    std::string loose = loosened(text);
    for (const char* prefix : {"/*usercode", "usercode"})
        if (startsWith(loose, prefix)) return markerAfterUserCode(std::string_view(loose).substr(strlen(prefix)));
    for (const char* prefix : {"/*programend", "programend"})
        if (startsWith(loose, prefix)) return kEndMarker;
    // Behind code, as an inline slot stands.
    if (contains(loose, "/*usercode")) return kSlotMarker;
    return nullptr;
}

// Hints on why a clause did not read: bytes a reader takes for the right
// ones.
std::string clauseHints(std::string_view text) {
    std::string hints;
    auto hint = [&hints](const char* what) {
        hints += hints.empty() ? " (" : ", ";
        hints += what;
    };
    if (contains(text, kFullWidthOpenBracketGbk) || contains(text, kFullWidthCloseBracketGbk) ||
        contains(text, kFullWidthOpenBracketUtf8) || contains(text, kFullWidthCloseBracketUtf8))
        hint("full-width brackets");
    if (contains(text, kFullWidthColonGbk) || contains(text, kFullWidthColonUtf8))
        hint("a full-width colon");
    if (contains(text, " <=") || contains(text, "< ="))
        hint("a blank before <= or inside it");
    if (!hints.empty()) hints += ")";
    return hints;
}

// Whether text after a marker's literal starts a limit clause: a bracket,
// full-width or not, follows.
bool opensClause(std::string_view afterLiteral) {
    return startsWith(afterLiteral, "(") || startsWith(afterLiteral, kFullWidthOpenBracketGbk) ||
           startsWith(afterLiteral, kFullWidthOpenBracketUtf8);
}

// Whether the word after a slot clause's number is 字符 in UTF-8.
bool slotWordInUtf8(std::string_view afterLiteral) {
    if (!startsWith(afterLiteral, "(<")) return false;
    size_t i = 2;
    while (i < afterLiteral.size() && (afterLiteral[i] == ' ' || afterLiteral[i] == '+' ||
                                       afterLiteral[i] == '-'))
        ++i;
    while (i < afterLiteral.size() && afterLiteral[i] >= '0' && afterLiteral[i] <= '9') ++i;
    return startsWith(afterLiteral.substr(i), kCharactersWordUtf8);
}

class TemplateChecker {
public:
    explicit TemplateChecker(TemplateCheck* check) : check_(*check), analysis_(check->analysis) {}

    void run() {
        findEndLine();
        walkMarkers();
        findLookAlikes();
        collectReferenceViolations();
        checkEncoding();
        compareWithForm();
        std::stable_sort(check_.problems.begin(), check_.problems.end(),
                         [](const TemplateFinding& a, const TemplateFinding& b) {
                             return a.line < b.line;
                         });
    }

private:
    void problem(int line, std::string message) {
        check_.problems.push_back({line, std::move(message)});
    }

    int sourceLineOf(int32_t passLine) const { return analysis_.sourceLineOfPassLine(passLine); }

    void findEndLine() {
        for (const MarkedLine& marker : analysis_.markers)
            if (marker.kind == kEndMarkerLine) endPassLine_ = marker.line;
    }

    // Regions, slots and the end marker in their order, and what is wrong
    // with their sequence or their clauses.
    void walkMarkers() {
        // An index, not a pointer: places grows while a region is open.
        constexpr size_t kNone = SIZE_MAX;
        size_t openRegion = kNone;
        for (const MarkedLine& marker : analysis_.markers) {
            std::string_view text = trimmed(analysis_.passLineText(marker.line));
            switch (marker.kind) {
            case kRegionBeginLine:
                if (openRegion != kNone)
                    problem(marker.sourceLine,
                            "a Begin inside the region begun at line " +
                                std::to_string(check_.places[openRegion].line) +
                                ": regions do not nest, and that region has no End");
                check_.places.push_back(place(marker));
                openRegion = check_.places.size() - 1;
                checkClause(marker, text, kRegionBeginMarker, 2);
                break;
            case kRegionEndLine:
                if (openRegion == kNone)
                    problem(marker.sourceLine, "an End without a Begin");
                else
                    check_.places[openRegion].closingLine = marker.sourceLine;
                openRegion = kNone;
                break;
            case kLineSlotMarker:
                check_.places.push_back(place(marker));
                if (marker.line >= analysis_.passLines)
                    problem(marker.sourceLine,
                            "a slot marker on the last line: there is no slot line for it");
                else
                    check_.places.back().closingLine = sourceLineOf(marker.line + 1);
                checkClause(marker, text, kSlotMarker, 1);
                break;
            case kInlineSlotLine:
                check_.places.push_back(place(marker));
                checkClause(marker, text.substr(text.find(kSlotMarker)), kSlotMarker, 1);
                break;
            case kEndMarkerLine:
                if (openRegion != kNone)
                    problem(check_.places[openRegion].line,
                            "the region begun here has no End before the end marker");
                openRegion = kNone;
                check_.places.push_back(place(marker));
                break;
            }
        }
        if (openRegion != kNone)
            problem(check_.places[openRegion].line, "the region begun here has no End");
        if (endPassLine_ == 0) problem(0, std::string("no end marker (") + kEndMarker + " */)");
        for (const CheckViolation& violation : analysis_.violations) {
            if (endPassLine_ != 0 && violation.line > endPassLine_) {
                problem(sourceLineOf(violation.line), "text after the end marker");
                break;
            }
        }
    }

    static TemplatePlace place(const MarkedLine& marker) {
        return {marker.kind, marker.sourceLine, marker.clauseValues,
                {marker.limits[0], marker.limits[1]}, 0};
    }

    // A clause that was begun but did not yield all its integers leaves
    // the place unchecked or checked otherwise than meant.
    void checkClause(const MarkedLine& marker, std::string_view text, const char* literal,
                     int wanted) {
        std::string_view afterLiteral = text.substr(std::string_view(literal).size());
        if (marker.clauseValues < wanted && opensClause(afterLiteral)) {
            problem(marker.sourceLine, std::string("the limit clause does not read completely") +
                                           clauseHints(afterLiteral) + ": the place is " +
                                           (marker.kind == kRegionBeginLine
                                                ? "a region without limits"
                                                : "a slot without a limit"));
        }
        if (marker.kind != kRegionBeginLine && slotWordInUtf8(afterLiteral))
            problem(marker.sourceLine, "the word 字符 is in UTF-8, not in GBK");
    }

    // Lines that look like markers to a reader but are none to the check.
    void findLookAlikes() {
        std::vector<bool> marked(static_cast<size_t>(analysis_.passLines) + 2, false);
        for (const MarkedLine& marker : analysis_.markers) {
            marked[marker.line] = true;
            // The slot line is taken whatever it holds.
            if (marker.kind == kLineSlotMarker && marker.line < analysis_.passLines)
                marked[marker.line + 1] = true;
        }
        int32_t last = endPassLine_ != 0 ? endPassLine_ : analysis_.passLines;
        for (int32_t line = 1; line <= last; ++line) {
            if (marked[line]) continue;
            std::string_view text = trimmed(analysis_.passLineText(line));
            const char* literal = markerLookedLike(text);
            if (literal == nullptr) continue;
            problem(sourceLineOf(line),
                    std::string("looks like the marker \"") + literal +
                        "\" but is not one: markers are matched exactly, letter case and blanks "
                        "included" + clauseHints(text));
        }
    }

    // The reference code's violations, but for a slot that holds the
    // placeholder: it has no reference code, and its placeholder is not
    // measured.
    void collectReferenceViolations() {
        std::vector<int32_t> placeholderLines;
        for (const MarkedLine& marker : analysis_.markers) {
            if (marker.kind == kLineSlotMarker && marker.line < analysis_.passLines &&
                trimmed(analysis_.passLineText(marker.line + 1)) == kPlaceholderText)
                placeholderLines.push_back(marker.line + 1);
            if (marker.kind == kInlineSlotLine) {
                std::string_view text = trimmed(analysis_.passLineText(marker.line));
                if (trimmed(text.substr(0, text.find(kSlotMarker))) == kPlaceholderText)
                    placeholderLines.push_back(marker.line);
            }
        }
        for (const CheckViolation& violation : analysis_.violations) {
            if (endPassLine_ != 0 && violation.line > endPassLine_) continue;
            if (std::find(placeholderLines.begin(), placeholderLines.end(), violation.line) !=
                placeholderLines.end())
                continue;
            check_.referenceViolations.push_back(violation);
        }
    }

    void checkEncoding() {
        for (const Flag& flag : analysis_.flags) {
            if (flag.kind == FlagKind::kUtf8)
                problem(flag.line, "the file is UTF-8, not GBK: every examinee's comparison "
                                   "would show differences");
            else if (flag.kind == FlagKind::kInvalidGbk && !analysis_.utf8)
                problem(flag.line, "bytes that are not GBK");
            else if (flag.kind == FlagKind::kByteOrderMark)
                problem(flag.line, "a UTF-8 byte-order mark");
            else if (flag.kind == FlagKind::kNul)
                problem(flag.line, "a NUL byte: the rest of its line is invisible to the check");
            else if (flag.kind == FlagKind::kControlZ)
                problem(flag.line, "a Ctrl-Z byte: what follows it is invisible to the check");
            else if (flag.kind == FlagKind::kLongLine)
                problem(flag.line, "a line over 998 bytes: the check reads it in pieces");
        }
    }

    // Whether the file compares clean with its form, and where not.
    void compareWithForm() {
        TextComparison comparison =
            compareTexts(analysis_.text, analysis_.form, UINT64_MAX);
        check_.distributable =
            comparison.outcome == TextComparison::kCompared && comparison.blocks.empty();
        if (check_.distributable) return;
        std::vector<bool> marked(static_cast<size_t>(analysis_.passLines) + 2, false);
        for (const MarkedLine& marker : analysis_.markers) marked[marker.line] = true;
        for (const MarkedLine& marker : analysis_.markers) {
            if (marker.kind == kRegionBeginLine) describeRegion(marker, marked);
            if (marker.kind == kLineSlotMarker && marker.line < analysis_.passLines &&
                trimmed(analysis_.passLineText(marker.line + 1)) != kPlaceholderText)
                difference(sourceLineOf(marker.line + 1), "the slot line holds code, not the placeholder");
            if (marker.kind == kInlineSlotLine) {
                std::string_view text = trimmed(analysis_.passLineText(marker.line));
                if (trimmed(text.substr(0, text.find(kSlotMarker))) != kPlaceholderText)
                    difference(marker.sourceLine, "the inline slot holds code, not the placeholder");
            }
        }
        if (!check_.formDifferences.empty()) return;
        for (const DiffBlock& block : comparison.blocks)
            difference(block.first.begin + 1, "differs from the distributable form");
    }

    void difference(int line, std::string message) {
        check_.formDifferences.push_back({line, std::move(message)});
    }

    // A region holds its line limit's number of empty lines in the form.
    void describeRegion(const MarkedLine& begin, const std::vector<bool>& marked) {
        int lines = 0;
        int withCode = 0;
        for (int32_t line = begin.line + 1; line <= analysis_.passLines; ++line) {
            if (marked[line]) break;
            ++lines;
            if (!trimmed(analysis_.passLineText(line)).empty()) ++withCode;
        }
        if (lines == begin.emptyLines && withCode == 0) return;
        difference(begin.sourceLine,
                   "the region holds " + std::to_string(lines) + " line" + (lines == 1 ? "" : "s") +
                       (withCode > 0 ? " (" + std::to_string(withCode) + " with code)" : "") +
                       "; its distributable form holds " + std::to_string(begin.emptyLines) +
                       " empty line" + (begin.emptyLines == 1 ? "" : "s"));
    }

    TemplateCheck& check_;
    const FileAnalysis& analysis_;
    int32_t endPassLine_ = 0;
};

}  // namespace

bool checkTemplate(std::string_view raw, uint64_t budget, PassBuffers* buffers,
                   TemplateCheck* check) {
    *check = TemplateCheck();
    if (analyseFile(raw, budget, buffers, &check->analysis) != AnalysisOutcome::kAnalysed)
        return false;
    TemplateChecker(check).run();
    return true;
}

std::string describePlace(const TemplatePlace& place) {
    auto limit = [](int32_t value) { return std::to_string(value); };
    switch (place.kind) {
    case kRegionBeginLine:
        if (place.clauseValues < 2) return "region, no limits";
        return "region, lines<=" + limit(place.limits[0]) + ", lineLen<=" + limit(place.limits[1]);
    case kLineSlotMarker:
        return place.clauseValues < 1 ? "line slot, no limit"
                                      : "line slot, length<=" + limit(place.limits[0]);
    case kInlineSlotLine:
        return place.clauseValues < 1 ? "inline slot, no limit"
                                      : "inline slot, length<=" + limit(place.limits[0]);
    case kEndMarkerLine:
        return "end marker";
    case kRegionEndLine:
        return "region end";
    }
    return "";
}
