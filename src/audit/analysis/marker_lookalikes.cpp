#include "audit/analysis/marker_lookalikes.h"

#include <algorithm>
#include <vector>

#include "platform/text_bytes.h"
#include "texts/audit_texts.h"
#include "texts/texts.h"

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The line without blanks, ASCII letters in lower case: the form in which
// a marker that is misspelt in case or spacing still shows; origins gets
// where each of its bytes stands in the line.
std::string loosened(std::string_view line, std::vector<size_t>* origins) {
    std::string loose;
    for (size_t i = 0; i < line.size(); ++i) {
        if (isBlank(line[i])) continue;
        loose += asciiLower(line[i]);
        origins->push_back(i);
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

// What follows a marker's words in a loosened line.
enum class Tail {
    kNothing,  ///< the line ends, or only a comment closer follows
    kClause,   ///< a limit clause begins
    kProse,    ///< anything else
};

Tail tailOf(std::string_view rest) {
    if (rest.empty() || rest == "*/") return Tail::kNothing;
    if (opensClause(rest)) return Tail::kClause;
    return Tail::kProse;
}

// The marker words found at the start of a loosened text, and what follows
// them.
struct Words {
    const char* literal = nullptr;
    bool specific = false;  ///< words only a marker uses: Begin, End, Program End
    Tail tail = Tail::kProse;
    size_t length = 0;      ///< of the words in the loosened text
};

Words wordsAt(std::string_view loose) {
    Words words;
    constexpr std::string_view kUserCode = "usercode";
    constexpr std::string_view kProgramEnd = "programend";
    if (startsWith(loose, kProgramEnd)) {
        words.literal = kEndMarker;
        words.specific = true;
        words.length = kProgramEnd.size();
        words.tail = tailOf(loose.substr(kProgramEnd.size()));
        return words;
    }
    if (!startsWith(loose, kUserCode)) return words;
    std::string_view rest = loose.substr(kUserCode.size());
    // The word after "usercode", if any, read as the one it is closest to.
    size_t length = 0;
    while (length < rest.size() && isLetter(rest[length])) ++length;
    std::string_view word = rest.substr(0, length);
    words.literal = kSlotMarker;
    if (!word.empty()) {
        if (editDistance(word, "begin") <= 2) {
            words.literal = kRegionBeginMarker;
        } else if (editDistance(word, "end") <= 1) {
            words.literal = kRegionEndMarker;
        } else {
            words.tail = Tail::kProse;  // "usercodes", "usercodehere": a word of prose
            return words;
        }
        words.specific = true;
        rest.remove_prefix(length);
    }
    words.length = loose.size() - rest.size();
    words.tail = tailOf(rest);
    return words;
}

// text with every from replaced by to.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

LookAlike markerLookedLike(std::string_view text) {
    std::vector<size_t> origins;
    const std::string loose = loosened(text, &origins);
    auto origin = [&](size_t loosePosition) {
        return loosePosition < origins.size() ? origins[loosePosition] : text.size();
    };
    std::string_view line = loose;
    LookAlike found;
    // A block comment's opener with the words: at the start of the line, or
    // behind code as an inline slot stands.
    size_t opener = line.find("/*usercode");
    if (startsWith(line, "/*programend")) opener = 0;
    if (opener != std::string_view::npos) {
        Words words = wordsAt(line.substr(opener + 2));
        found.literal = words.literal;
        found.intent = words.tail != Tail::kProse || words.specific ? LookAlikeIntent::kAttempted
                                                                     : LookAlikeIntent::kUnsure;
        found.wordsStart = origin(opener);
        found.wordsEnd = origin(opener + 2 + words.length);
        return found;
    }
    // The words without that opener (none, or a line comment's): meant as a
    // marker where a limit clause follows them or nothing but them stands
    // on the line; prose otherwise.
    if (startsWith(line, "//")) line.remove_prefix(2);
    Words words = wordsAt(line);
    if (words.literal == nullptr || words.tail == Tail::kProse) return found;
    found.literal = words.literal;
    found.wordsStart = origin(0);
    found.wordsEnd = origin(loose.size() - line.size() + words.length);
    found.intent = words.tail == Tail::kClause || words.specific ? LookAlikeIntent::kAttempted
                                                                  : LookAlikeIntent::kUnsure;
    return found;
}

std::string meantSpelling(std::string_view text, const LookAlike& lookAlike) {
    std::string rest(text.substr(std::min(lookAlike.wordsEnd, text.size())));
    rest.erase(0, rest.find_first_not_of(" \t"));
    if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "*/") == 0) rest.resize(rest.size() - 2);
    rest.erase(rest.find_last_not_of(" \t") + 1);
    const std::pair<const char*, const char*> ascii[] = {
        {kFullWidthOpenBracketGbk, "("}, {kFullWidthCloseBracketGbk, ")"}, {kFullWidthColonGbk, ":"},
        {kFullWidthLessThanGbk, "<"},     {kFullWidthOpenBracketUtf8, "("}, {kFullWidthCloseBracketUtf8, ")"},
        {kFullWidthColonUtf8, ":"},       {kFullWidthLessThanUtf8, "<"}};
    for (const auto& [from, to] : ascii) rest = replaced(rest, from, to);
    return std::string(text.substr(0, std::min(lookAlike.wordsStart, text.size()))) + lookAlike.literal +
           rest + " */";
}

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
    if (contains(text, kFullWidthLessThanGbk) || contains(text, kFullWidthLessThanUtf8))
        hint("a full-width <");
    if (contains(text, " <=") || contains(text, "< ="))
        hint("a blank before <= or inside it");
    if (!hints.empty()) hints += ")";
    return hints;
}

bool opensClause(std::string_view afterLiteral) {
    return startsWith(afterLiteral, "(") || startsWith(afterLiteral, kFullWidthOpenBracketGbk) ||
           startsWith(afterLiteral, kFullWidthOpenBracketUtf8);
}
