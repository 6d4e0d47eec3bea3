#include "check/plain_lines.h"

#include <cassert>
#include <cstdint>

#include "check/line_reader.h"
#include "check/slots_regions.h"

// Compares 16 bytes at once where the processor can. ANSWER_CHECK_NO_SIMD
// builds the byte-by-byte code everywhere, so that it can be tested on a
// processor that would not need it.
#if defined(__SSE2__) && !defined(ANSWER_CHECK_NO_SIMD)
#define ANSWER_CHECK_SSE2 1
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kChunkSize = 64;

// Where a chunk of the block holds newlines and slashes: bit i stands for
// the chunk's byte i.
struct ChunkMarks {
    uint64_t newlines;
    uint64_t slashes;
};

// Marks the first count bytes of chunk (count <= 64), a whole chunk 16
// bytes at a time where the processor compares 16 bytes at once.
ChunkMarks markChunk(const char* chunk, size_t count) {
    ChunkMarks marks = {0, 0};
#if defined(ANSWER_CHECK_SSE2)
    if (count == kChunkSize) {
        const __m128i newline = _mm_set1_epi8('\n');
        const __m128i slash = _mm_set1_epi8('/');
        for (size_t part = 0; part < kChunkSize; part += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + part));
            uint32_t newlines = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
            uint32_t slashes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, slash)));
            marks.newlines |= static_cast<uint64_t>(newlines) << part;
            marks.slashes |= static_cast<uint64_t>(slashes) << part;
        }
        return marks;
    }
#endif
    for (size_t i = 0; i < count; ++i) {
        if (chunk[i] == '\n') marks.newlines |= uint64_t{1} << i;
        if (chunk[i] == '/') marks.slashes |= uint64_t{1} << i;
    }
    return marks;
}

// The bits of marks from bit `from` up to but not including bit `to`.
uint64_t bitsBetween(uint64_t marks, unsigned from, unsigned to) {
    uint64_t below = to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    return marks & below & (~uint64_t{0} << from);
}

// Steps over the blanks from a line's start p to its text. end is where
// the line's content ends, blanks at its end removed, so the byte before
// it is no blank: whatever is read at once of the bytes up to readable,
// the first byte that is not a blank comes no later than end.
const char* skipBlanks(const char* p, const char* end, const char* readable) {
#if defined(ANSWER_CHECK_SSE2)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    while (p < end && readable - p >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab));
        uint32_t others = ~static_cast<uint32_t>(_mm_movemask_epi8(blanks)) & 0xFFFFu;
        if (others != 0) return p + __builtin_ctz(others);
        p += 16;
    }
#else
    (void)readable;
#endif
    while (p < end && isBlank(*p)) ++p;
    return p;
}

}  // namespace

bool passPlainLines(TextInput* answer, TextOutput* masked, PassState* state, Line* line) {
    if (answer->dataHoldsNul) return false;
    const char* lineStart = answer->data + answer->next;
    const char* blockEnd = answer->data + answer->end;
    const char* unwritten = lineStart;  // lines taken but not yet written
    const char* handedOverEnd = nullptr;  // past the line put into *line
    bool stopped = false;
    bool lineHoldsSlash = false;  // in the chunks before the current one
    // Only a marker line changes these, and none is taken here.
    const bool inRegion = state->inRegion;
    const bool afterEnd = state->afterEnd;
    for (const char* chunk = lineStart; chunk < blockEnd && !stopped; chunk += kChunkSize) {
        size_t count = static_cast<size_t>(blockEnd - chunk);
        if (count > kChunkSize) count = kChunkSize;
        ChunkMarks marks = markChunk(chunk, count);
        for (uint64_t newlines = marks.newlines; newlines != 0; newlines &= newlines - 1) {
            unsigned at = static_cast<unsigned>(__builtin_ctzll(newlines));
            const char* newline = chunk + at;
            // A line of more than a read's worth arrives in pieces, which
            // only the reader cuts.
            if (newline - lineStart >= kLineReadLimit) {
                stopped = true;
                break;
            }
            unsigned lineStartBit = lineStart > chunk ? static_cast<unsigned>(lineStart - chunk) : 0;
            if (marks.slashes != 0 && bitsBetween(marks.slashes, lineStartBit, at) != 0)
                lineHoldsSlash = true;
            const char* contentEnd = newline;
            while (contentEnd > lineStart && isBlank(contentEnd[-1])) --contentEnd;
            if (afterEnd || lineHoldsSlash) {
                copyWholeLine(line, lineStart, contentEnd);
                handedOverEnd = newline + 1;
                stopped = true;
                break;
            }
            lineHoldsSlash = false;
            state->lineNumber = incremented(state->lineNumber);
            if (inRegion) {
                const char* text = skipBlanks(lineStart, contentEnd, blockEnd);
                checkRegionText(text, static_cast<size_t>(contentEnd - text), true, state);
            } else if (contentEnd != newline) {
                // Blanks to drop: what came before goes out up to this
                // line's content, and its newline opens the next stretch.
                writeTextOutput(masked, unwritten, static_cast<size_t>(contentEnd - unwritten));
                unwritten = newline;
            }
            lineStart = newline + 1;
        }
        if (stopped) break;
        unsigned lineStartBit = lineStart > chunk ? static_cast<unsigned>(lineStart - chunk) : 0;
        if (lineStartBit < 64 && bitsBetween(marks.slashes, lineStartBit, 64) != 0)
            lineHoldsSlash = true;
        // Looking further for the end of a line that the reader will cut
        // anyway would scan the same bytes again for each of its pieces.
        if (chunk + count - lineStart >= kLineReadLimit) stopped = true;
    }
    if (!inRegion)
        writeTextOutput(masked, unwritten, static_cast<size_t>(lineStart - unwritten));
    const char* taken = handedOverEnd != nullptr ? handedOverEnd : lineStart;
    // Only whole lines are taken, and never past the bytes at hand.
    assert(taken >= answer->data + answer->next && taken <= blockEnd);
    assert(taken == answer->data + answer->next || taken[-1] == '\n');
    answer->next = static_cast<size_t>(taken - answer->data);
    return handedOverEnd != nullptr;
}
