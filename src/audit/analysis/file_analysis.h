// One file as the check sees it: the pass run over it in memory, with its
// violations, its marked lines and its distributable form, each line of
// that form traced back to the file; and what in its bytes the check
// cannot see.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/analysis/code_effects.h"
#include "audit/analysis/file_flags.h"
#include "audit/analysis/memory_account.h"
#include "audit/analysis/pass_in_memory.h"
#include "check/pass.h"

// A violation as the examinee's tool prints it.
struct CheckViolation {
    int32_t line;
    std::string message;  ///< GBK, without its newline
};

// A marked line as the pass met it.
struct MarkedLine {
    MarkerKind kind;
    int32_t line;        ///< the pass's line number
    int sourceLine;      ///< the line in the file as an editor counts it
    int clauseValues;    ///< integers its limit clause yielded
    int32_t limits[2];   ///< as in MarkerEvent
    int32_t emptyLines;  ///< a region Begin line's empty lines in the form
    int32_t column;      ///< as in MarkerEvent: where the marker begins in passLineText(line)
    int32_t slotLine = 0;  ///< a line slot: the line the pass took as its slot line; 0 for none
    bool holdsPlaceholder = false;  ///< a slot whose code, as the pass read it, is the placeholder
};

// Where a line of the distributable form came from.
struct FormLine {
    int32_t passLine;  ///< the pass's number of the line that wrote it
    int sourceLine;    ///< that line in the file; 0 for an empty line a region Begin added
    int maskedLine;    ///< its number in the masked copy; 0 where that copy leaves it out
};

// The examinee's code on one line of a marked place, as the pass read it
// (see CodeEvent). Places are numbered from 0 in the order of their
// markers in the file (region Begin lines and slot markers); a slot inside
// a region is a place of its own.
struct CodeLine {
    int32_t place;
    CodeKind kind;
    int32_t passLine;
    int sourceLine;    ///< the line in the file, as an editor counts it
    std::string text;  ///< the file's bytes, blanks at both ends left out
};

// A piece the pass read of a long line, whose first bytes end a character
// that the piece before began: shown, that character stays whole with the
// piece before, and this piece begins after it.
struct ContinuedPiece {
    int32_t passLine;
    uint32_t shownStart;  ///< where the piece's first whole character begins in text
};

// The most bytes of code kept from one file: enough for any exam answer,
// so that a file whose region limits were raised to billions is compared
// on its first part.
constexpr size_t kMostCodeKept = 256 * 1024;

struct FileAnalysis {
    std::string text;                         ///< the file in text mode
    std::string form;                         ///< its distributable form, LF line ends
    std::vector<FormLine> formLines;          ///< one for each line of form
    std::vector<uint32_t> passLineStarts;     ///< by pass line - 1: where it begins in text
    std::vector<uint32_t> textLineStarts;     ///< by source line - 1: where it begins in text
    std::vector<ContinuedPiece> continuedPieces;  ///< in the order of their lines
    std::vector<CheckViolation> violations;
    std::vector<MarkedLine> markers;
    std::vector<Flag> flags;
    std::vector<CodeLine> code;  ///< the examinee's code, where analyseFile was asked for it
    bool codeCut = false;        ///< code past kMostCodeKept was left out
    /// The examinee's code that changes the fixed text as a compiler reads
    /// it, in the order of its lines, with each line in the file.
    std::vector<CodeEffectFinding> codeEffects;
    std::vector<int> codeEffectLines;
    /// The region lines the examinee's tool counts toward a line limit, by
    /// pass line, ascending.
    std::vector<int32_t> countedLines;
    int32_t passLines = 0;
    bool utf8 = false;  ///< the file reads as UTF-8: its lines are shown as such

    bool hasFlag(FlagKind kind) const;
    // The line in the file, as an editor counts it, of a pass line.
    int sourceLineOfPassLine(int32_t line) const;
    // The pass's line as it stands in text, newline and blanks included.
    std::string_view passLineText(int32_t line) const;
    // The bytes the pass read as this line, as a report shows them: a
    // whole line, or one piece of a line it reads in pieces; without the
    // newline, and with no character cut at either end (a character a
    // piece boundary cuts is shown with the piece it begins in). Each is
    // at most kLineReadLimit + 3 bytes long.
    std::string_view pieceText(int32_t line) const;
    // The file's line as an editor shows it, without its newline.
    std::string_view sourceLineText(int line) const;
    // The marked places left as distributed: a slot that holds the
    // placeholder or nothing, a region that holds only empty lines (the
    // marker and slot lines of a slot inside it are the slot's).
    int blankPlaces() const;
    // The pass lines of every marked place, marker lines included, first
    // and last: each slot from its marker to its slot line, each region
    // from its Begin to its End (to the line before the next Begin or the
    // end marker where it has none); each list in the file's order, its
    // spans apart. A slot inside a region is a place of its own.
    struct PlaceSpans {
        std::vector<std::pair<int32_t, int32_t>> slots;
        std::vector<std::pair<int32_t, int32_t>> regions;
    };
    PlaceSpans placeSpans() const;
};

enum class AnalysisOutcome { kAnalysed, kTooLarge };

// Analyses a file of raw bytes, running the pass in buffers (the caller's,
// used again from file to file) and taking what the analysis holds (its
// text, its tables, its form, its violations) from charge before it is
// allocated; refuses with kTooLarge where that does not fit. With
// withCode, it keeps the examinee's code too (analysis->code), taken
// from charge as well. May throw std::bad_alloc.
AnalysisOutcome analyseFile(std::string_view raw, MemoryCharge* charge, PassBuffers* buffers,
                            FileAnalysis* analysis, bool withCode = false);

// The same within a budget of its own and with buffers of its own, for a
// file analysed on its own.
AnalysisOutcome analyseFile(std::string_view raw, uint64_t budget,
                            FileAnalysis* analysis);

// What a vector of count items of this size may take: twice their bytes,
// for a vector that grows by doubling.
template <typename T>
uint64_t vectorBytes(uint64_t count) {
    return 2 * count * sizeof(T);
}

// What a string of length bytes takes beyond its own record.
inline uint64_t stringBytes(size_t length) {
    return length < 16 ? 0 : length + 1;
}

