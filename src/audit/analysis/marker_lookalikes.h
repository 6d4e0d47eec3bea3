// Lines a reader takes for a marker that the check takes for none: a
// marker written in another letter case or spacing, without its comment
// opener, or with bytes that look right but are not (full-width brackets).
// Heuristics for the template check, which tells them apart from prose that
// merely mentions a marker's words.
#pragma once

#include <string>
#include <string_view>

// How plainly a line was meant as a marker.
enum class LookAlikeIntent {
    kNone,       ///< not like a marker, or prose that mentions its words
    kUnsure,     ///< may be meant as one: worth a warning
    kAttempted,  ///< plainly meant as one: a comment opener with the marker's
                 ///< words, the words with a limit clause, or nothing but the words
};

struct LookAlike {
    LookAlikeIntent intent = LookAlikeIntent::kNone;
    const char* literal = nullptr;  ///< the marker it resembles (kSlotMarker, ...)
    size_t wordsStart = 0;  ///< where its opener (or its words, without one) begins in the text
    size_t wordsEnd = 0;    ///< where its words end in the text: a clause or a closer follows
};

// What the text of a line (past its indentation, without the blanks and
// the newline at its end) looks like; the line must be one the check took
// for no marker.
LookAlike markerLookedLike(std::string_view text);

// The line as the marker it looks like would be written: what stands
// before the opener, the marker's literal, and the rest as written, with
// full-width brackets, colon and < made ASCII and the comment closed by
// " */". The text and lookAlike as markerLookedLike took and gave them.
std::string meantSpelling(std::string_view text, const LookAlike& lookAlike);

// Why a limit clause in text may not read though it looks right: " (full-width
// brackets, a blank before <= or inside it)"; empty where nothing is seen.
std::string clauseHints(std::string_view text);

// Whether text after a marker's literal begins a limit clause: a bracket,
// full-width or not.
bool opensClause(std::string_view afterLiteral);
