// The HTML report's text from hostile bytes: the character diff of two
// lines and the lines marked with it. The input's first byte chooses the
// encodings (bit 0: the first line is UTF-8, bit 1: the second is); the
// rest up to the first newline is the first line, after it the second.
//
// Checked: each changed stretch lies in its line, in order, apart from the
// next, between the line's blanks at either end, and begins and ends at a
// character's edge (never half a GBK character); two lines in the same
// encoding have no stretch at all exactly when they are the same under the
// blank rules; and each marked line as HTML is valid UTF-8 without control
// bytes, whose every '<' opens or closes one of the report's own elements.
// The same two texts cut at each CR into the changed lines of a block:
// their rows hold each line of each side once, in order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "audit/analysis/character_diff.h"
#include "audit/analysis/text_encoding.h"
#include "audit/output/html_text.h"
#include "blank_folding.h"

namespace {

void fail(const char* what, std::string_view detail) {
    fprintf(stderr, "HTML text invariant broken: %s\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
    abort();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void checkStretches(std::string_view line, bool utf8, const std::vector<ByteRange>& ranges) {
    std::vector<bool> edge(line.size() + 1, false);
    for (size_t i = 0; i < line.size(); i += characterLength(line, i, utf8)) edge[i] = true;
    edge[line.size()] = true;
    size_t first = 0, last = line.size();
    while (first < last && isBlank(line[first])) ++first;
    while (last > first && isBlank(line[last - 1])) --last;
    size_t after = 0;
    for (size_t k = 0; k < ranges.size(); ++k) {
        const ByteRange& range = ranges[k];
        if (range.begin >= range.end || range.end > line.size()) fail("a stretch outside its line", line);
        if (k > 0 && range.begin <= after) fail("stretches out of order or touching", line);
        if (range.begin < first || range.end > last) fail("a stretch in the blanks at an end", line);
        if (!edge[range.begin] || !edge[range.end]) fail("a stretch cuts a character", line);
        after = range.end;
    }
}

void checkHtml(std::string_view line, std::string_view html) {
    static const char* const kAllowed[] = {"<del>", "</del>", "<ins>", "</ins>", "</span>",
                                           "<span class=\"control\">", "<span class=\"sp\" title=\"a blank\">",
                                           "<span class=\"tab\" title=\"a tab\">",
                                           "<span class=\"bad\" title=\"not a character of the file's encoding\">"};
    if (!isValidUtf8(html)) fail("HTML that is not UTF-8", line);
    for (size_t i = 0; i < html.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(html[i]);
        if (c < 0x20 || c == 0x7F) fail("a control byte in the HTML", line);
        if (c == '>' || c == '"' || c == '\'') fail("markup in the text", html);
        if (c != '<') continue;
        size_t length = 0;
        for (const char* tag : kAllowed)
            if (html.substr(i).rfind(tag, 0) == 0) length = std::string_view(tag).size();
        if (length == 0) fail("an element that is not the report's", html);
        i += length - 1;
    }
}

std::vector<std::string_view> cut(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\r', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

void checkRows(const std::vector<std::string_view>& left, const std::vector<std::string_view>& right,
               const std::vector<LinePair>& rows, std::string_view input) {
    int nextLeft = 0, nextRight = 0;
    for (const LinePair& row : rows) {
        if (row.left < 0 && row.right < 0) fail("a row of no line", input);
        if (row.alike && (row.left < 0 || row.right < 0)) fail("a line alike no line", input);
        if (row.left >= 0 && row.left != nextLeft++) fail("the left lines out of order", input);
        if (row.right >= 0 && row.right != nextRight++) fail("the right lines out of order", input);
    }
    if (nextLeft != static_cast<int>(left.size()) || nextRight != static_cast<int>(right.size()))
        fail("a line left out of the rows", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool leftUtf8 = data[0] & 1, rightUtf8 = data[0] & 2;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t newline = rest.find('\n');
    std::string_view left = rest.substr(0, newline);
    std::string_view right = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);

    CharacterDiff diff = diffCharacters(left, leftUtf8, right, rightUtf8);
    checkStretches(left, leftUtf8, diff.left);
    checkStretches(right, rightUtf8, diff.right);
    if (leftUtf8 == rightUtf8) {
        bool same = foldBlanks(left) == foldBlanks(right);
        if (same != (diff.left.empty() && diff.right.empty())) fail("stretches where the lines are the same, or none where they differ", rest);
    }
    checkHtml(left, markedLineAsHtml(left, leftUtf8, diff.left, "del"));
    checkHtml(right, markedLineAsHtml(right, rightUtf8, diff.right, "ins"));
    const std::vector<std::string_view> leftLines = cut(left), rightLines = cut(right);
    checkRows(leftLines, rightLines, alignLines(leftLines, leftUtf8, rightLines, rightUtf8), rest);
    return 0;
}
