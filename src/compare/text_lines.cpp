#include "compare/text_lines.h"

#include <cassert>
#include <climits>
#include <cstring>
#include <string>

#include "platform/text_bytes.h"

// Compares 16 bytes at once where the processor can; ANSWER_CHECK_NO_SIMD
// builds the byte-by-byte code everywhere.
#if defined(__SSE2__) && !defined(ANSWER_CHECK_NO_SIMD)
#define ANSWER_CHECK_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// Calls found(offset) for each newline of data, in order.
template <typename Found>
void forEachNewline(const char* data, size_t size, Found found) {
    size_t i = 0;
#if defined(ANSWER_CHECK_SSE2)
    const __m128i newline = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
        for (; mask != 0; mask &= mask - 1) found(i + static_cast<size_t>(__builtin_ctz(mask)));
    }
#endif
    for (; i < size; ++i)
        if (data[i] == '\n') found(i);
}

// Reads a line as FC /W sees it: leading and trailing blanks skipped and
// each run of blanks inside the line given as one space.
class CompressedLineReader {
public:
    explicit CompressedLineReader(std::string_view line) : line_(line) {}

    // The next byte, or -1 at the line's end.
    int next() {
        const size_t nonBlank = endOfBlanks(line_, position_);
        if (nonBlank == line_.size()) {
            position_ = nonBlank;
            return -1;
        }
        if (nonBlank > position_ && started_) {
            position_ = nonBlank;
            return ' ';
        }
        started_ = true;
        position_ = nonBlank + 1;
        return static_cast<unsigned char>(line_[nonBlank]);
    }

private:
    std::string_view line_;
    size_t position_ = 0;
    bool started_ = false;
};

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

// A hash of bytes taken eight at a time: every line of both texts passes
// through here.
uint64_t hashBytes(const char* bytes, size_t length) {
    uint64_t hash = length * kMultiplier;
    while (length >= 8) {
        uint64_t word;
        memcpy(&word, bytes, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
        bytes += 8;
        length -= 8;
    }
    uint64_t tail = 0;
    memcpy(&tail, bytes, length);
    hash = (hash ^ tail) * kMultiplier;
    return hash ^ (hash >> 32);
}

// Whether [start, end) holds a tab, or a space followed by a space.
bool holdsTabOrBlankPair(const char* start, const char* end) {
#if defined(ANSWER_CHECK_SSE2)
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i space = _mm_set1_epi8(' ');
    // Sixteen bytes and the byte after them, which pairs with the last.
    for (; end - start > 16; start += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
        __m128i following = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + 1));
        __m128i pairs = _mm_and_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(following, space));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, tab), pairs)) != 0) return true;
    }
#endif
    for (const char* p = start; p < end; ++p)
        if (*p == '\t' || (*p == ' ' && p + 1 < end && p[1] == ' ')) return true;
    return false;
}

// The hash of a line as CompressedLineReader gives it. Most lines, their
// indentation and trailing blanks aside, hold no tab and no two blanks in
// a row: their middle is their compressed form and is hashed in place.
// The others are compressed into scratch first.
uint64_t hashIgnoringBlanks(std::string_view line, std::string* scratch) {
    const std::string_view counted = withoutEdgeBlanks(line);
    const char* start = counted.data();
    const char* end = start + counted.size();
    if (!holdsTabOrBlankPair(start, end)) return hashBytes(start, counted.size());
    scratch->clear();
    CompressedLineReader reader(line);
    for (int c = reader.next(); c >= 0; c = reader.next()) scratch->push_back(static_cast<char>(c));
    return hashBytes(scratch->data(), scratch->size());
}

// Hands out one id per distinct line (under compressed blanks) of the two
// texts, by open addressing on the lines' hashes. A slot holds the id and
// the top half of the hash, so that a probe passes another line's slot
// without looking anywhere else; the table is never more than half full,
// so that probes are short.
class LineIdTable {
public:
    LineIdTable(const TextLines& first, const TextLines& second, size_t expectedIds)
        : first_(first), second_(second) {
        size_t capacity = 1024;
        while (capacity < 2 * expectedIds) capacity *= 2;
        slots_.assign(capacity, 0);
        hashes_.reserve(expectedIds);
        representatives_.reserve(expectedIds);
    }

    // Where the line with this hash is looked for first; for prefetching.
    const void* firstSlotOf(uint64_t hash) const { return &slots_[static_cast<size_t>(hash) & (slots_.size() - 1)]; }

    // The id of line `index` of the two texts taken as one sequence, the
    // first text's lines first, whose hash is given.
    int idOf(uint32_t index, uint64_t hash) {
        const uint64_t tag = hash & kTagMask;
        const size_t mask = slots_.size() - 1;
        for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
            uint64_t entry = slots_[slot];
            if (entry == 0) return add(slot, hash, index);
            if ((entry & kTagMask) != tag) continue;
            int id = static_cast<int>((entry & ~kTagMask) - 1);
            if (hashes_[id] == hash &&
                sameIgnoringBlanks(lineAt(representatives_[id]), lineAt(index)))
                return id;
        }
    }

    int idOf(uint32_t index) { return idOf(index, hashIgnoringBlanks(lineAt(index), &scratch_)); }

    // The line that first got id, in the numbering of idOf.
    uint32_t representative(int id) const { return representatives_[id]; }

    std::string_view lineAt(uint32_t index) const {
        uint32_t firstCount = static_cast<uint32_t>(first_.count());
        return index < firstCount ? first_.line(static_cast<int>(index))
                                  : second_.line(static_cast<int>(index - firstCount));
    }

private:
    static constexpr uint64_t kTagMask = 0xFFFFFFFF00000000ull;

    int add(size_t slot, uint64_t hash, uint32_t index) {
        int id = static_cast<int>(hashes_.size());
        slots_[slot] = (hash & kTagMask) | (static_cast<uint64_t>(id) + 1);
        hashes_.push_back(hash);
        representatives_.push_back(index);
        if (2 * hashes_.size() > slots_.size()) grow();
        return id;
    }

    void grow() {
        slots_.assign(2 * slots_.size(), 0);
        size_t mask = slots_.size() - 1;
        for (size_t id = 0; id < hashes_.size(); ++id) {
            size_t slot = static_cast<size_t>(hashes_[id]) & mask;
            while (slots_[slot] != 0) slot = (slot + 1) & mask;
            slots_[slot] = (hashes_[id] & kTagMask) | (static_cast<uint64_t>(id) + 1);
        }
    }

    const TextLines& first_;
    const TextLines& second_;
    std::vector<uint64_t> slots_;            ///< tag | id + 1, 0 for a free slot
    std::vector<uint64_t> hashes_;           ///< by id
    std::vector<uint32_t> representatives_;  ///< by id: the first line that got it
    std::string scratch_;
};

}  // namespace

uint64_t countLines(std::string_view text) {
    uint64_t count = 0;
    forEachNewline(text.data(), text.size(), [&count](size_t) { ++count; });
    if (!text.empty() && text.back() != '\n') ++count;
    return count;
}

bool fitsTextLines(std::string_view text, uint64_t lineCount) {
    // Two lines of the texts are numbered as one sequence with int.
    return text.size() < UINT32_MAX && lineCount < static_cast<uint64_t>(INT_MAX / 2);
}

void splitLines(std::string_view text, TextLines* lines) {
    splitLines(text, countLines(text), lines);
}

void splitLines(std::string_view text, uint64_t count, TextLines* lines) {
    assert(count == countLines(text) && fitsTextLines(text, count));
    lines->text = text;
    lines->starts.resize(static_cast<size_t>(count) + 1);
    uint32_t* next = lines->starts.data();
    *next++ = 0;
    forEachNewline(text.data(), text.size(),
                   [&next](size_t at) { *next++ = static_cast<uint32_t>(at + 1); });
    // A last line without a newline ends where its newline would stand.
    if (!text.empty() && text.back() != '\n') *next++ = static_cast<uint32_t>(text.size() + 1);
    assert(next == lines->starts.data() + lines->starts.size());
}

bool sameIgnoringBlanks(std::string_view a, std::string_view b) {
    if (a == b) return true;  // the common case, and quick
    CompressedLineReader readerA(a);
    CompressedLineReader readerB(b);
    for (;;) {
        int c = readerA.next();
        if (c != readerB.next()) return false;
        if (c < 0) return true;
    }
}

void numberLines(const TextLines& first, const TextLines& second,
                 std::vector<int>* firstIds, std::vector<int>* secondIds) {
    const int firstCount = first.count();
    LineIdTable table(first, second, static_cast<size_t>(firstCount));
    firstIds->resize(static_cast<size_t>(firstCount));
    secondIds->resize(static_cast<size_t>(second.count()));
    // The first text's hashes, all ahead, so that the slot of a line some
    // way ahead is on its way into the cache while this one is looked up.
    {
        std::vector<uint64_t> hashes(static_cast<size_t>(firstCount));
        std::string scratch;
        for (int i = 0; i < firstCount; ++i) hashes[i] = hashIgnoringBlanks(first.line(i), &scratch);
        constexpr int kAhead = 16;
        for (int i = 0; i < firstCount; ++i) {
            if (i + kAhead < firstCount) __builtin_prefetch(table.firstSlotOf(hashes[i + kAhead]));
            (*firstIds)[i] = table.idOf(static_cast<uint32_t>(i), hashes[i]);
        }
    }
    // The second text mostly repeats the first in order: its next line is
    // first tried against the line of the first text after the one it
    // last matched, a look at neighbouring bytes rather than into the table.
    int expected = 0;
    for (int j = 0; j < second.count(); ++j) {
        std::string_view line = second.line(j);
        if (expected < firstCount && line == first.line(expected)) {
            (*secondIds)[j] = (*firstIds)[expected++];
            continue;
        }
        int id = table.idOf(static_cast<uint32_t>(firstCount + j));
        (*secondIds)[j] = id;
        uint32_t representative = table.representative(id);
        if (representative < static_cast<uint32_t>(firstCount))
            expected = static_cast<int>(representative) + 1;
    }
}
