// The length of a longest common subsequence of two line sequences, by the
// textbook table: slow, but plainly right, so that a diff's number of
// changed lines can be checked against the fewest possible.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename Line>
size_t longestCommonSubsequence(const std::vector<Line>& a, const std::vector<Line>& b) {
    std::vector<std::vector<size_t>> table(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            table[i][j] = a[i - 1] == b[j - 1]
                              ? table[i - 1][j - 1] + 1
                              : std::max(table[i - 1][j], table[i][j - 1]);
    return table[a.size()][b.size()];
}
