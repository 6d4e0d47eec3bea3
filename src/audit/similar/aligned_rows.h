// Two sides' lines laid out as a side-by-side comparison does: lines that
// match face each other, in order, and a line with no match faces a gap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A row: a line of each side (an index into its list), or -1 for a gap.
struct AlignedRow {
    long a;
    long b;
};

// Past this many pairs of lines weighed, the sides are laid row by row:
// the cost stays bounded for any answer.
constexpr size_t kMostLinePairsAligned = 1u << 20;

// The rows of the longest run of keys the two sides have in common, in
// order (a key stands for a line: lines of equal keys match), the lines
// between matches as gaps on the other side; every line of each side is
// in one row, in order.
std::vector<AlignedRow> alignedRows(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);
