// The staff's decisions on pairs, read back from the CSV report of an
// earlier run as a spreadsheet saved it: a row per pair, its two paths
// and the staff's decision and note, matched by column name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class Decision { kCopied, kNotCopied, kUndecided };

// "copied", "not copied", "undecided": as every report writes them.
const char* decisionWord(Decision decision);

// A cell as a decision: one of the words above, case aside, blanks at
// either end aside, and a run of blanks, hyphens or underscores between
// "not" and "copied" taken as one space ("Not_Copied", " NOT  copied ").
// Blanks are spaces, tabs, the no-break space and the ideographic space.
// Returns false for anything else; *none is set for a cell of blanks
// alone (no decision), with false returned too.
bool decisionOf(std::string_view cell, Decision* decision, bool* none);

struct PairDecision {
    std::string a, b;  ///< the paths as the report wrote them (UTF-8)
    Decision decision = Decision::kUndecided;
    std::string note;  ///< UTF-8, as the staff wrote it
    bool hasScore = false;
    double score = 0;  ///< the pair's score in the row: what the decision was made on
    size_t line = 0;   ///< where the row begins in the file, from 1
};

// The largest decisions file read, in bytes.
constexpr size_t kMostDecisionBytes = 64u << 20;

// Reads the decisions of a file's bytes: UTF-8 with or without a
// byte-order mark, or GBK where the bytes are not UTF-8. The first
// record is the header: it must name the columns a, b and decision (case
// and blanks at either end aside), and may name note and score; other
// columns are left alone. A row whose decision and note are both empty
// is no decision. Returns false, with *error naming the line, for a file
// that is not text in either encoding, or is UTF-16; a CSV that does not
// split into records; a missing column; a row with more cells than the
// header; a decided row without both paths, naming one path twice, with
// an unknown decision or a score that is no number from 0 to 1; and two
// rows that decide one pair differently (in either order of its paths).
bool readPairDecisions(std::string_view bytes, std::vector<PairDecision>* decisions, std::string* error);

// Reads the decisions file at path; says on standard error why it could
// not (naming the file and the line) and returns false.
bool loadPairDecisions(const std::string& path, std::vector<PairDecision>* decisions);
