#include "compare/line_diff.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

struct Point {
    int x;
    int y;
};

// Lines [xLow, xHigh) of one sequence against [yLow, yHigh) of the other.
struct Box {
    int xLow;
    int xHigh;
    int yLow;
    int yHigh;
};

// Myers' O(ND) algorithm in linear space: the middle snake of a shortest
// edit path splits the problem in two, each solved the same way. Lines off
// the path are marked changed. Past a cost cap the search settles for the
// furthest-reaching point found, so that files with little in common cost
// time in proportion to their size times the cap, not to its square.
class ShortestEditScript {
public:
    ShortestEditScript(const std::vector<int>& x, const std::vector<int>& y,
                       std::vector<char>* xChanged, std::vector<char>* yChanged)
        : x_(x), y_(y), xChanged_(*xChanged), yChanged_(*yChanged) {
        size_t diagonals = x.size() + y.size() + 3;
        forwardStore_.resize(diagonals);
        backwardStore_.resize(diagonals);
        // Index 0 is diagonal -(ySize + 1), one below the lowest there is.
        forward_ = forwardStore_.data() + y.size() + 1;
        backward_ = backwardStore_.data() + y.size() + 1;
        double size = static_cast<double>(x.size() + y.size());
        costCap_ = std::max(kMinimumCostCap, static_cast<int>(std::sqrt(size)));
    }

    void run() {
        compare({0, static_cast<int>(x_.size()), 0, static_cast<int>(y_.size())});
    }

private:
    static constexpr int kMinimumCostCap = 256;
    static constexpr int kForwardUnreached = -1;
    static constexpr int kBackwardUnreached = INT_MAX;

    void compare(Box box) {
        for (;;) {
            while (box.xLow < box.xHigh && box.yLow < box.yHigh &&
                   x_[box.xLow] == y_[box.yLow]) {
                ++box.xLow;
                ++box.yLow;
            }
            while (box.xLow < box.xHigh && box.yLow < box.yHigh &&
                   x_[box.xHigh - 1] == y_[box.yHigh - 1]) {
                --box.xHigh;
                --box.yHigh;
            }
            if (box.xLow == box.xHigh || box.yLow == box.yHigh) {
                std::fill(xChanged_.begin() + box.xLow, xChanged_.begin() + box.xHigh, 1);
                std::fill(yChanged_.begin() + box.yLow, yChanged_.begin() + box.yHigh, 1);
                return;
            }
            Point split = findSplit(box);
            // Inside the box, and neither corner: each half is smaller.
            assert(box.xLow <= split.x && split.x <= box.xHigh);
            assert(box.yLow <= split.y && split.y <= box.yHigh);
            assert(split.x + split.y > box.xLow + box.yLow);
            assert(split.x + split.y < box.xHigh + box.yHigh);
            compare({box.xLow, split.x, box.yLow, split.y});
            box = {split.x, box.xHigh, split.y, box.yHigh};  // the second half, without recursion
        }
    }

    // Furthest x on diagonal d one step beyond the forward frontier,
    // followed along its snake of equal lines.
    int advanceForward(const Box& box, int d) const {
        int fromLeft = forward_[d - 1];
        int fromAbove = forward_[d + 1];
        int x = kForwardUnreached;
        if (fromLeft != kForwardUnreached && fromLeft < box.xHigh) x = fromLeft + 1;
        if (fromAbove != kForwardUnreached && fromAbove - d <= box.yHigh && fromAbove > x)
            x = fromAbove;
        if (x == kForwardUnreached) return x;
        int y = x - d;
        while (x < box.xHigh && y < box.yHigh && x_[x] == y_[y]) {
            ++x;
            ++y;
        }
        return x;
    }

    // The same from the box's far corner backwards: the smallest x.
    int advanceBackward(const Box& box, int d) const {
        int fromRight = backward_[d + 1];
        int fromBelow = backward_[d - 1];
        int x = kBackwardUnreached;
        if (fromRight != kBackwardUnreached && fromRight - 1 >= box.xLow) x = fromRight - 1;
        if (fromBelow != kBackwardUnreached && fromBelow - d >= box.yLow && fromBelow < x)
            x = fromBelow;
        if (x == kBackwardUnreached) return x;
        int y = x - d;
        while (x > box.xLow && y > box.yLow && x_[x - 1] == y_[y - 1]) {
            --x;
            --y;
        }
        return x;
    }

    // A point on a shortest path from the box's corner to its far corner.
    // The box's first lines differ and so do its last ones.
    Point findSplit(const Box& box) {
        const int lowestDiagonal = box.xLow - box.yHigh;
        const int highestDiagonal = box.xHigh - box.yLow;
        const int forwardStart = box.xLow - box.yLow;
        const int backwardStart = box.xHigh - box.yHigh;
        const bool oddDelta = ((forwardStart - backwardStart) & 1) != 0;
        forward_[forwardStart] = box.xLow;
        backward_[backwardStart] = box.xHigh;
        Frontier forward{forwardStart, forwardStart};
        Frontier backward{backwardStart, backwardStart};
        for (int cost = 1;; ++cost) {
            widen(&forward, forward_, kForwardUnreached, lowestDiagonal, highestDiagonal);
            for (int d = forward.highest; d >= forward.lowest; d -= 2) {
                int x = advanceForward(box, d);
                forward_[d] = x;
                if (oddDelta && backward.contains(d) && backward_[d] <= x) return {x, x - d};
            }
            widen(&backward, backward_, kBackwardUnreached, lowestDiagonal, highestDiagonal);
            for (int d = backward.highest; d >= backward.lowest; d -= 2) {
                int x = advanceBackward(box, d);
                backward_[d] = x;
                if (!oddDelta && forward.contains(d) && x <= forward_[d]) return {x, x - d};
            }
            if (cost >= costCap_) return furthestPoint(box, forward, backward);
        }
    }

    // The diagonals a search has reached, every second one in between.
    struct Frontier {
        int lowest;
        int highest;
        bool contains(int d) const { return lowest <= d && d <= highest; }
    };

    // One more step reaches one diagonal further each way, unless the box
    // ends there; a new diagonal's outer neighbour is marked unreached.
    static void widen(Frontier* frontier, int* values, int unreached,
                      int lowestDiagonal, int highestDiagonal) {
        if (frontier->lowest > lowestDiagonal)
            values[--frontier->lowest - 1] = unreached;
        else
            ++frontier->lowest;
        if (frontier->highest < highestDiagonal)
            values[++frontier->highest + 1] = unreached;
        else
            --frontier->highest;
    }

    // The cost cap is reached: of the points the two searches reached, the
    // one that got furthest from its own corner.
    Point furthestPoint(const Box& box, const Frontier& forward,
                        const Frontier& backward) const {
        Point best{box.xLow, box.yLow};
        long long bestProgress = 0;
        for (int d = forward.highest; d >= forward.lowest; d -= 2) {
            int x = forward_[d];
            if (x == kForwardUnreached) continue;
            long long progress = static_cast<long long>(x) + (x - d) - box.xLow - box.yLow;
            if (progress > bestProgress) {
                bestProgress = progress;
                best = {x, x - d};
            }
        }
        for (int d = backward.highest; d >= backward.lowest; d -= 2) {
            int x = backward_[d];
            if (x == kBackwardUnreached) continue;
            long long progress = static_cast<long long>(box.xHigh) + box.yHigh - x - (x - d);
            if (progress > bestProgress) {
                bestProgress = progress;
                best = {x, x - d};
            }
        }
        return best;
    }

    const std::vector<int>& x_;
    const std::vector<int>& y_;
    std::vector<char>& xChanged_;
    std::vector<char>& yChanged_;
    std::vector<int> forwardStore_;
    std::vector<int> backwardStore_;
    int* forward_;   // furthest x reached forwards, by diagonal x - y
    int* backward_;  // smallest x reached backwards, by diagonal x - y
    int costCap_;
};

// The lines [low, high) of one sequence that also occur in the other's
// middle: their positions into kept, their ids into keptIds.
void keepLinesWithMatch(const std::vector<int>& ids, int low, int high,
                        const std::vector<int>& otherCounts, std::vector<int>* kept,
                        std::vector<int>* keptIds) {
    kept->reserve(static_cast<size_t>(high - low));
    keptIds->reserve(static_cast<size_t>(high - low));
    for (int i = low; i < high; ++i) {
        if (otherCounts[ids[i]] > 0) {
            kept->push_back(i);
            keptIds->push_back(ids[i]);
        }
    }
}

void countIds(const std::vector<int>& ids, int low, int high, std::vector<int>* counts) {
    std::fill(counts->begin(), counts->end(), 0);
    for (int i = low; i < high; ++i) ++(*counts)[ids[i]];
}

int idCountOf(const std::vector<int>& first, const std::vector<int>& second) {
    int highest = -1;
    for (int id : first) highest = std::max(highest, id);
    for (int id : second) highest = std::max(highest, id);
    return highest + 1;
}

// Marks the changed lines of first's middle (middle.x) against second's
// (middle.y). A line with no equal in the other's middle can never be
// common: it is marked at once and left out of the search, which then
// works on fewer lines and often on a much smaller difference.
void markChanges(const std::vector<int>& first, Box middle, const std::vector<int>& second,
                 std::vector<char>* firstChanged, std::vector<char>* secondChanged) {
    std::vector<int> keptFirst, keptFirstIds, keptSecond, keptSecondIds;
    {
        std::vector<int> counts(static_cast<size_t>(idCountOf(first, second)));
        countIds(second, middle.yLow, middle.yHigh, &counts);
        keepLinesWithMatch(first, middle.xLow, middle.xHigh, counts, &keptFirst, &keptFirstIds);
        countIds(first, middle.xLow, middle.xHigh, &counts);
        keepLinesWithMatch(second, middle.yLow, middle.yHigh, counts, &keptSecond,
                           &keptSecondIds);
    }
    std::vector<char> keptFirstChanged(keptFirst.size(), 0);
    std::vector<char> keptSecondChanged(keptSecond.size(), 0);
    ShortestEditScript(keptFirstIds, keptSecondIds, &keptFirstChanged, &keptSecondChanged)
        .run();

    std::fill(firstChanged->begin() + middle.xLow, firstChanged->begin() + middle.xHigh, 1);
    std::fill(secondChanged->begin() + middle.yLow, secondChanged->begin() + middle.yHigh, 1);
    for (size_t k = 0; k < keptFirst.size(); ++k)
        (*firstChanged)[keptFirst[k]] = keptFirstChanged[k];
    for (size_t k = 0; k < keptSecond.size(); ++k)
        (*secondChanged)[keptSecond[k]] = keptSecondChanged[k];
}

// Turns the marks into changes: unmarked lines pair up in order, being the
// same number in both files.
std::vector<LineChange> collectChanges(const std::vector<char>& firstChanged,
                                       const std::vector<char>& secondChanged) {
    std::vector<LineChange> changes;
    int firstCount = static_cast<int>(firstChanged.size());
    int secondCount = static_cast<int>(secondChanged.size());
    int i = 0;
    int j = 0;
    while (i < firstCount || j < secondCount) {
        if (i < firstCount && j < secondCount && !firstChanged[i] && !secondChanged[j]) {
            ++i;
            ++j;
            continue;
        }
        LineChange change{{i, i}, {j, j}};
        while (i < firstCount && firstChanged[i]) ++i;
        while (j < secondCount && secondChanged[j]) ++j;
        change.first.end = i;
        change.second.end = j;
        // A change holds a line at least, and starts after the last.
        assert(change.first.end > change.first.begin || change.second.end > change.second.begin);
        assert(changes.empty() || (changes.back().first.end < change.first.begin &&
                                   changes.back().second.end < change.second.begin));
        changes.push_back(change);
    }
    assert(i == firstCount && j == secondCount);
    return changes;
}

}  // namespace

std::vector<LineChange> diffLineIds(const std::vector<int>& first,
                                    const std::vector<int>& second) {
    int firstCount = static_cast<int>(first.size());
    int secondCount = static_cast<int>(second.size());
    int prefix = 0;
    while (prefix < firstCount && prefix < secondCount && first[prefix] == second[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < firstCount - prefix && suffix < secondCount - prefix &&
           first[firstCount - 1 - suffix] == second[secondCount - 1 - suffix])
        ++suffix;

    std::vector<char> firstChanged(first.size(), 0);
    std::vector<char> secondChanged(second.size(), 0);
    Box middle{prefix, firstCount - suffix, prefix, secondCount - suffix};
    if (middle.xLow < middle.xHigh || middle.yLow < middle.yHigh)
        markChanges(first, middle, second, &firstChanged, &secondChanged);
    return collectChanges(firstChanged, secondChanged);
}

std::vector<DiffBlock> groupIntoBlocks(const std::vector<LineChange>& changes,
                                       int firstCount, int secondCount) {
    std::vector<DiffBlock> blocks;
    size_t next = 0;
    while (next < changes.size()) {
        DiffBlock block{changes[next].first, changes[next].second};
        ++next;
        while (next < changes.size() && changes[next].first.begin - block.first.end < 2) {
            block.first.end = changes[next].first.end;
            block.second.end = changes[next].second.end;
            ++next;
        }
        // Common lines pair up: where one side has one before (after) the
        // change, so has the other.
        block.contextBefore = block.first.begin > 0 && block.second.begin > 0;
        block.contextAfter = block.first.end < firstCount && block.second.end < secondCount;
        if (block.first.begin > 0) --block.first.begin;
        if (block.second.begin > 0) --block.second.begin;
        if (block.first.end < firstCount) ++block.first.end;
        if (block.second.end < secondCount) ++block.second.end;
        blocks.push_back(block);
    }
    return blocks;
}
