#include "audit/analysis/character_diff.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "audit/analysis/text_encoding.h"
#include "compare/text_lines.h"
#include "platform/text_bytes.h"

namespace {

// The most cells of the table of common lengths, for the middle parts of
// two lines: 1 MiB at most (four bytes a cell).
constexpr size_t kMostCells = 256 * 1024;

// A character of a line, or a run of blanks inside it, and what it is
// compared by: its bytes, or its UTF-8 where the other line is UTF-8.
struct Unit {
    size_t begin;
    size_t end;
    bool blanks;
    std::string_view key;
};

// Whether two units match: two runs of blanks always do.
bool same(const Unit& a, const Unit& b) {
    if (a.blanks || b.blanks) return a.blanks && b.blanks;
    return a.key == b.key;
}

// The units of a line between its leading and trailing blanks. Where
// keys is given, each character is compared as UTF-8, converted from GBK
// into *keys, which is reserved so that the keys stay in place.
std::vector<Unit> unitsOf(std::string_view line, bool utf8, std::string* keys) {
    if (keys != nullptr) keys->reserve(line.size() * 3);
    const std::string_view counted = withoutEdgeBlanks(line);
    const size_t first = static_cast<size_t>(counted.data() - line.data());
    const size_t last = first + counted.size();
    std::vector<Unit> units;
    size_t i = first;
    while (i < last) {
        if (isBlank(line[i])) {
            // Inside the line: the run ends before the last byte, no blank.
            const size_t end = endOfBlanks(line, i);
            units.push_back({i, end, true, {}});
            i = end;
        } else {
            size_t length = characterLength(line, i, utf8);
            std::string_view character = line.substr(i, length);
            if (keys != nullptr) {
                size_t at = keys->size();
                bool exact = true;
                std::string converted = gbkToUtf8(character, &exact);
                *keys += exact ? converted : std::string(character);  // a stray byte stays itself
                assert(keys->size() <= line.size() * 3);
                character = std::string_view(*keys).substr(at);
            }
            units.push_back({i, i + length, false, character});
            i += length;
        }
    }
    return units;
}

// Adds a unit's bytes to the changed stretches, joining it to the last one
// where they touch.
void addChanged(std::vector<ByteRange>* ranges, const Unit& unit) {
    if (!ranges->empty() && ranges->back().end == unit.begin)
        ranges->back().end = unit.end;
    else
        ranges->push_back({unit.begin, unit.end});
}

}  // namespace

size_t characterLength(std::string_view bytes, size_t i, bool utf8) {
    assert(i < bytes.size());
    unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) return 1;
    if (!utf8) {
        if (lead < 0x81 || lead > 0xFE || i + 1 >= bytes.size()) return 1;
        unsigned char trail = static_cast<unsigned char>(bytes[i + 1]);
        bool trailing = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE);
        return trailing ? 2 : 1;
    }
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > bytes.size() || !isValidUtf8(bytes.substr(i, length))) return 1;
    return length;
}

namespace {

CharacterDiff unitDiff(std::string_view left, bool leftUtf8, std::string_view right,
                       bool rightUtf8) {
    // A GBK line beside a UTF-8 one is compared as UTF-8: characters that
    // only the encoding tells apart are the same.
    std::string leftKeys, rightKeys;
    const std::vector<Unit> a = unitsOf(left, leftUtf8, leftUtf8 || !rightUtf8 ? nullptr : &leftKeys);
    const std::vector<Unit> b = unitsOf(right, rightUtf8, rightUtf8 || !leftUtf8 ? nullptr : &rightKeys);
    size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && same(a[prefix], b[prefix])) ++prefix;
    size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           same(a[a.size() - 1 - suffix], b[b.size() - 1 - suffix]))
        ++suffix;
    const size_t n = a.size() - prefix - suffix;
    const size_t m = b.size() - prefix - suffix;
    CharacterDiff diff;
    if (n == 0 || m == 0 || (n + 1) * (m + 1) > kMostCells) {
        for (size_t i = prefix; i < prefix + n; ++i) addChanged(&diff.left, a[i]);
        for (size_t j = prefix; j < prefix + m; ++j) addChanged(&diff.right, b[j]);
        return diff;
    }
    // common[i][j]: the longest common subsequence of the middle parts'
    // units from i and from j on. Both are shorter than kMostCells, and
    // so is the length.
    std::vector<uint32_t> common((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return common[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            at(i, j) = same(a[prefix + i], b[prefix + j])
                           ? at(i + 1, j + 1) + 1
                           : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    // The alignment as runs of common units, each with the changed units
    // of each side before it; a last run, empty, holds the changes after
    // the last common unit.
    struct Run {
        size_t leftChanged, rightChanged;  // before the run
        size_t left, right, length;        // where the run begins on each side, its units
    };
    std::vector<Run> runs{{0, 0, 0, 0, 0}};
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && same(a[prefix + i], b[prefix + j]) && at(i, j) == at(i + 1, j + 1) + 1) {
            Run& last = runs.back();
            if (last.length > 0 && last.left + last.length == i && last.right + last.length == j)
                ++last.length;
            else
                runs.push_back({i - (last.left + last.length), j - (last.right + last.length), i, j, 1});
            ++i;
            ++j;
        } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
            ++i;
        } else {
            ++j;
        }
    }
    const Run& last = runs.back();
    runs.push_back({n - (last.left + last.length), m - (last.right + last.length), n, m, 0});
    // A common run between changes that is no longer than the changes on
    // either side of it is taken into them, as a reader sees it: "stdio"
    // and "stdlib" differ in "io" and "lib", not in "o", "l" and "b".
    std::vector<bool> leftChanged(n, true), rightChanged(m, true);
    for (size_t r = 1; r + 1 < runs.size(); ++r) {
        const Run& run = runs[r];
        const size_t before = std::max(run.leftChanged, run.rightChanged);
        const size_t after = std::max(runs[r + 1].leftChanged, runs[r + 1].rightChanged);
        if (run.length <= before && run.length <= after) continue;  // changes on both sides
        for (size_t k = 0; k < run.length; ++k) {
            leftChanged[run.left + k] = false;
            rightChanged[run.right + k] = false;
        }
    }
    for (size_t k = 0; k < n; ++k)
        if (leftChanged[k]) addChanged(&diff.left, a[prefix + k]);
    for (size_t k = 0; k < m; ++k)
        if (rightChanged[k]) addChanged(&diff.right, b[prefix + k]);
    return diff;
}

}  // namespace

CharacterDiff diffCharacters(std::string_view left, bool leftUtf8, std::string_view right,
                             bool rightUtf8) {
    CharacterDiff diff = unitDiff(left, leftUtf8, right, rightUtf8);
    // The marks never contradict the verdict: two lines in one encoding get
    // none exactly where the comparison takes them for the same line.
    assert(leftUtf8 != rightUtf8 ||
           (diff.left.empty() && diff.right.empty()) == sameIgnoringBlanks(left, right));
    return diff;
}

namespace {

// The bytes the stretches hold together.
size_t bytesIn(const std::vector<ByteRange>& ranges) {
    size_t bytes = 0;
    for (const ByteRange& range : ranges) bytes += range.end - range.begin;
    return bytes;
}

}  // namespace

std::vector<LinePair> alignLines(const std::vector<std::string_view>& left, bool leftUtf8,
                                 const std::vector<std::string_view>& right, bool rightUtf8) {
    const size_t n = left.size(), m = right.size();
    std::vector<LinePair> rows;
    // Weighing every pair compares every line of each side with every line
    // of the other: within the work of one long line's comparison.
    uint64_t leftBytes = 0, rightBytes = 0;
    for (std::string_view line : left) leftBytes += line.size() + 1;
    for (std::string_view line : right) rightBytes += line.size() + 1;
    if (n * m > kMostPairsWeighed || leftBytes * rightBytes > kMostCells) {
        for (size_t i = 0; i < std::max(n, m); ++i)
            rows.push_back({i < n ? static_cast<int>(i) : -1, i < m ? static_cast<int>(i) : -1, i < n && i < m});
        return rows;
    }
    // weight[i][j]: how much lines i and j have in common, as a share of
    // the shorter (0 where they may not face each other); best[i][j]: the
    // most weight the lines from i and from j on can gather.
    std::vector<double> weight(n * m, 0.0), best((n + 1) * (m + 1), 0.0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < m; ++j) {
            const size_t a = withoutEdgeBlanks(left[i]).size(), b = withoutEdgeBlanks(right[j]).size();
            if (a == 0 || b == 0) continue;
            CharacterDiff diff = diffCharacters(left[i], leftUtf8, right[j], rightUtf8);
            const double common = static_cast<double>(std::min(a - std::min(a, bytesIn(diff.left)),
                                                               b - std::min(b, bytesIn(diff.right))));
            const double share = common / static_cast<double>(std::min(a, b));
            if (share >= 0.5) weight[i * m + j] = share;
        }
    }
    auto at = [&](size_t i, size_t j) -> double& { return best[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = std::max({at(i + 1, j), at(i, j + 1),
                                 weight[i * m + j] > 0 ? weight[i * m + j] + at(i + 1, j + 1) : 0.0});
    // The lines of each side met since the last pair, laid side by side.
    std::vector<int> lonelyLeft, lonelyRight;
    auto layLonely = [&]() {
        for (size_t k = 0; k < std::max(lonelyLeft.size(), lonelyRight.size()); ++k)
            rows.push_back({k < lonelyLeft.size() ? lonelyLeft[k] : -1,
                            k < lonelyRight.size() ? lonelyRight[k] : -1, false});
        lonelyLeft.clear();
        lonelyRight.clear();
    };
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && weight[i * m + j] > 0 && at(i, j) == weight[i * m + j] + at(i + 1, j + 1)) {
            layLonely();
            rows.push_back({static_cast<int>(i++), static_cast<int>(j++), true});
        } else if (j == m || (i < n && at(i, j) == at(i + 1, j))) {
            lonelyLeft.push_back(static_cast<int>(i++));
        } else {
            lonelyRight.push_back(static_cast<int>(j++));
        }
    }
    layLonely();
    return rows;
}
