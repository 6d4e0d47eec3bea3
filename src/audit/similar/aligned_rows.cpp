/*
 * Aligns two key lists by a longest-common-subsequence table filled from the ends backward. It
 * then walks that table forward, pairing equal keys and giving a gap to the side whose skip keeps
 * the longer remaining match.
 */
#include "audit/similar/aligned_rows.h"

#include <algorithm>
#include <cassert>

std::vector<AlignedRow> alignedRows(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    const size_t n = a.size(), m = b.size();
    std::vector<AlignedRow> rows;
    // Empty or oversized inputs are paired index by index: n 3 and m 1 give (0,0), (1,-1), (2,-1).
    if (n == 0 || m == 0 || n * m > kMostLinePairsAligned || n > kMostLinePairsAligned ||
        m > kMostLinePairsAligned) {
        for (size_t i = 0; i < std::max(n, m); ++i)
            rows.push_back({i < n ? long(i) : -1, i < m ? long(i) : -1});
        return rows;
    }
    // longest[i][j]: the longest common run of a[i..] and b[j..].
    std::vector<uint32_t> longest((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return longest[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            rows.push_back({long(i++), long(j++)});
        } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
            rows.push_back({long(i++), -1});
        } else {
            rows.push_back({-1, long(j++)});
        }
    }
    assert(rows.size() >= std::max(n, m) && rows.size() <= n + m);
    return rows;
}
