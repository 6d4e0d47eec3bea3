/*
 * Reads staff decisions back from CSV bytes. The bytes become UTF-8 text (UTF-8 with or without a
 * byte-order mark, else GBK) and are split into records. The header's names give the columns, and
 * each later row becomes a PairDecision. Rows for one pair, in either order of its paths, are kept
 * once when they agree and rejected when they differ. loadPairDecisions reads the file under a
 * size limit and says on standard error why it failed.
 */
#include "audit/similar/pair_decisions.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <utility>

#include "audit/analysis/readable_text.h"
#include "audit/analysis/text_encoding.h"
#include "audit/output/csv_field.h"
#include "audit/output/csv_records.h"
#include "audit/run/complain.h"
#include "platform/error_text.h"
#include "platform/whole_file.h"

namespace {

// The length of the blank at text[i]: a space or tab (1), a no-break
// space (2) or an ideographic space (3) in UTF-8; 0 for none.
size_t blankAt(std::string_view text, size_t i) {
    // substr stops at the end of text, so a blank cut short there simply does not match.
    if (text[i] == ' ' || text[i] == '\t') return 1;
    if (text.substr(i, 2) == "\xC2\xA0") return 2;
    if (text.substr(i, 3) == "\xE3\x80\x80") return 3;
    return 0;
}

// text without blanks at either end.
std::string_view trimmed(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && blankAt(text, first) > 0) first += blankAt(text, first);
    // From the end, tries a blank of 1, 2, then 3 bytes ending at last and repeats while one is
    // cut. For "ab\xC2\xA0", length 1 fails on 0xA0, length 2 matches, and last drops by 2.
    size_t last = text.size();
    for (bool cut = true; cut && last > first;) {
        cut = false;
        for (size_t length : {1, 2, 3})
            if (last - first >= length && blankAt(text, last - length) == length) {
                last -= length;
                cut = true;
                break;
            }
    }
    return text.substr(first, last - first);
}

// Only ASCII letters change; bytes of multi-byte UTF-8 sequences are outside 'A'..'Z' and stay as
// they are.
std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The line (from 1) of the byte at offset.
size_t lineAt(std::string_view text, size_t offset) {
    size_t line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
    return line;
}

// The file's bytes as UTF-8 text, or false with *error.
bool textOf(std::string_view bytes, std::string* text, std::string* error) {
    // UTF-16's byte-order marks are refused before the NUL search, which such files would also
    // fail, so the message names the encoding.
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        *error = "line 1: the file is UTF-16 (\"Unicode text\"): save it as CSV, UTF-8 or GBK";
        return false;
    }
    const bool marked = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    // The mark is dropped so it does not become part of the first column's name.
    if (marked) bytes.remove_prefix(3);
    if (bytes.find('\0') != std::string_view::npos) {
        *error = "line " + std::to_string(lineAt(bytes, bytes.find('\0'))) + ": a NUL byte: this is no CSV text";
        return false;
    }
    // UTF-8 is tried first. GBK is tried only where the bytes are not UTF-8 and carry no UTF-8
    // mark.
    if (isValidUtf8(bytes)) {
        *text = std::string(bytes);
        return true;
    }
    const size_t badGbk = firstInvalidGbkByte(bytes);
    if (!marked && badGbk == std::string_view::npos) {
        // Conversion is tried only when every byte reads as GBK; an inexact conversion falls
        // through to the error below.
        bool exact = true;
        *text = gbkToUtf8(bytes, &exact);
        if (exact) return true;
    }
    // The first byte that is not UTF-8 (nor GBK, where the file could be
    // GBK), to name its line.
    size_t offset = 0, firstBad = std::string_view::npos;
    // offset moves over each valid run and by one per invalid byte, so firstBad ends as the offset
    // of the first byte that is not UTF-8.
    decodeUtf8(
        bytes, [&](std::string_view valid) { offset += valid.size(); },
        [&](unsigned char) {
            if (firstBad == std::string_view::npos) firstBad = offset;
            ++offset;
        });
    // Where GBK also fails, the later of the two first failures is named: the bytes before it read
    // in at least one encoding. With firstBad 10 and badGbk 25, byte 25's line is named.
    const size_t bad = marked || badGbk == std::string_view::npos ? firstBad : std::max(firstBad, badGbk);
    *error = "line " + std::to_string(lineAt(bytes, bad)) +
             (marked ? ": a byte that is not UTF-8, though the file begins with UTF-8's byte-order mark"
                     : ": a byte that is neither UTF-8 nor GBK");
    return false;
}

// The columns the header names, by their index.
struct Columns {
    // SIZE_MAX marks a column the header does not name.
    size_t a = SIZE_MAX, b = SIZE_MAX, decision = SIZE_MAX, note = SIZE_MAX, score = SIZE_MAX;
};

bool columnsOf(const CsvRecord& header, Columns* columns, std::string* error) {
    const std::pair<const char*, size_t*> names[] = {{"a", &columns->a},
                                                     {"b", &columns->b},
                                                     {"decision", &columns->decision},
                                                     {"note", &columns->note},
                                                     {"score", &columns->score}};
    for (size_t i = 0; i < header.fields.size(); ++i) {
        // Names are matched after trimming and lowering ASCII, so " A " names column a.
        const std::string name = lowerAscii(trimmed(header.fields[i]));
        for (const auto& wanted : names) {
            if (name != wanted.first) continue;
            if (*wanted.second != SIZE_MAX) {
                *error = "line " + std::to_string(header.line) + ": two columns are named " + wanted.first;
                return false;
            }
            *wanted.second = i;
        }
    }
    for (const auto& wanted : names) {
        // note and score may be missing; a, b and decision may not.
        if (*wanted.second != SIZE_MAX || wanted.second == &columns->note || wanted.second == &columns->score)
            continue;
        *error = "line " + std::to_string(header.line) + ": no column is named " + wanted.first +
                 ": the first row must name the columns a, b and decision (as the CSV report of "
                 "similar does)";
        return false;
    }
    return true;
}

// A score cell: a number from 0 to 1, with a point or a comma before
// its decimals.
bool scoreOf(std::string_view cell, double* score) {
    // Twelve characters hold at most twelve digits, so whole stays below 10^12: no overflow, and
    // exact as a double.
    if (cell.empty() || cell.size() > 12) return false;
    // Digits as one whole number over a power of ten, divided once: the
    // nearest double to the number written.
    uint64_t whole = 0, scale = 1;
    bool digits = false, point = false;
    // "0,85" gives whole 85 and scale 100, so 0.85; "1." gives 1; "." alone has no digits and is
    // refused.
    for (char c : cell) {
        if (c >= '0' && c <= '9') {
            digits = true;
            whole = whole * 10 + static_cast<uint64_t>(c - '0');
            if (point) scale *= 10;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    *score = static_cast<double>(whole) / static_cast<double>(scale);
    // A value above 1, such as "1.5", is refused here after parsing.
    return digits && *score <= 1;
}

}  // namespace

const char* decisionWord(Decision decision) {
    switch (decision) {
    case Decision::kCopied: return "copied";
    case Decision::kNotCopied: return "not copied";
    case Decision::kUndecided: return "undecided";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

bool decisionOf(std::string_view cell, Decision* decision, bool* none) {
    const std::string_view text = trimmed(cell);
    *none = text.empty();
    std::string words;
    for (size_t i = 0; i < text.size();) {
        // Any run of blanks, hyphens or underscores becomes one space: "Not_-_copied" becomes "not
        // copied". A trailing hyphen is not trimmed and leaves "copied ", which matches nothing.
        size_t gap = 0;
        while (i + gap < text.size() &&
               (blankAt(text, i + gap) > 0 || text[i + gap] == '-' || text[i + gap] == '_'))
            gap += text[i + gap] == '-' || text[i + gap] == '_' ? 1 : blankAt(text, i + gap);
        if (gap > 0) {
            words += ' ';
            i += gap;
            continue;
        }
        words += text[i++];
    }
    // Lowered after the runs are joined, then compared with decisionWord's own words.
    words = lowerAscii(words);
    for (Decision known : {Decision::kCopied, Decision::kNotCopied, Decision::kUndecided})
        if (words == decisionWord(known)) {
            *decision = known;
            return true;
        }
    return false;
}

bool readPairDecisions(std::string_view bytes, std::vector<PairDecision>* decisionsOut, std::string* error) {
    // Decisions are gathered in a local vector and moved out only on success.
    decisionsOut->clear();  // and so it stays on any error
    std::vector<PairDecision> decisions;
    std::string text;
    if (!textOf(bytes, &text, error)) return false;
    std::vector<CsvRecord> records;
    size_t errorLine = 0;
    if (!readCsvRecords(text, &records, error, &errorLine)) {
        *error = "line " + std::to_string(errorLine) + ": " + *error;
        return false;
    }
    if (records.empty()) {
        *error = "line 1: the file is empty: it must begin with a row naming the columns a, b and decision";
        return false;
    }
    Columns columns;
    if (!columnsOf(records.front(), &columns, error)) return false;
    // Each pair's decision, by its two paths in order, to find two rows
    // on one pair.
    std::map<std::pair<std::string, std::string>, size_t> byPair;
    for (size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        const std::string where = "line " + std::to_string(record.line) + ": ";
        // A row with fewer cells is allowed: the cells it lacks read as empty.
        if (record.fields.size() > records.front().fields.size()) {
            *error = where + "more cells than the first row names";
            return false;
        }
        auto cell = [&](size_t column) {
            // A column the header does not name is SIZE_MAX, past every row, so note and score
            // read as empty.
            return column < record.fields.size() ? csvFieldText(record.fields[column]) : std::string();
        };
        PairDecision decision;
        decision.line = record.line;
        decision.note = cell(columns.note);
        bool none = false;
        const std::string word = cell(columns.decision);
        if (!decisionOf(word, &decision.decision, &none)) {
            // An empty decision is an error only when it is not blank; a blank one with a note
            // becomes undecided.
            if (!none) {
                *error = where + "the decision \"" + terminalSafe(word) +
                         "\" is none of copied, not copied and undecided";
                return false;
            }
            // A row without a decision or a note is skipped before its paths are checked.
            if (trimmed(decision.note).empty()) continue;  // a pair not decided
            decision.decision = Decision::kUndecided;
        }
        decision.a = cell(columns.a);
        decision.b = cell(columns.b);
        if (decision.a.empty() || decision.b.empty()) {
            *error = where + "a decision without the two paths of its pair (columns a and b)";
            return false;
        }
        if (decision.a == decision.b) {
            *error = where + "a decision on a pair of one path twice";
            return false;
        }
        const std::string score(trimmed(cell(columns.score)));
        if (!score.empty()) {
            if (!scoreOf(score, &decision.score)) {
                *error = where + "the score \"" + terminalSafe(score) + "\" is no number from 0 to 1";
                return false;
            }
            decision.hasScore = true;
        }
        // minmax orders the two paths, so rows naming x,y and y,x share one key.
        const std::pair<std::string, std::string> key = std::minmax(decision.a, decision.b);
        auto found = byPair.find(key);
        if (found != byPair.end()) {
            const PairDecision& earlier = decisions[found->second];
            // Rows that agree on decision and note are one decision. Their scores are not
            // compared: the first row's is kept.
            if (earlier.decision != decision.decision || earlier.note != decision.note) {
                *error = where + "this pair was decided otherwise on line " + std::to_string(earlier.line);
                return false;
            }
            continue;
        }
        byPair[key] = decisions.size();
        decisions.push_back(std::move(decision));
    }
    *decisionsOut = std::move(decisions);
    return true;
}

bool loadPairDecisions(const std::string& path, std::vector<PairDecision>* decisions) {
    WholeFile file;
    // errno is cleared so the message names no error left by earlier calls.
    errno = 0;
    const WholeFile::Outcome outcome = file.read(path.c_str(), kMostDecisionBytes);
    if (outcome == WholeFile::kCannotOpen) {
        complain("cannot read the decisions file " + decodedPath(path) +
                 (errno != 0 ? std::string(": ") + errorText(errno) : ""));
        return false;
    }
    // Every outcome other than kCannotOpen and kRead is told as the size limit; 64u << 20 shifted
    // right by 20 prints 64.
    if (outcome != WholeFile::kRead) {
        complain("the decisions file " + decodedPath(path) + " is larger than " +
                 std::to_string(kMostDecisionBytes >> 20) + " MiB");
        return false;
    }
    std::string error;
    if (!readPairDecisions(file.bytes(), decisions, &error)) {
        // error already begins with the line it names.
        complain("the decisions file " + decodedPath(path) + ", " + error);
        return false;
    }
    return true;
}
