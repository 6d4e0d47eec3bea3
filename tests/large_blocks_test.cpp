// The memory a run keeps to its end: blocks from the system, and zeroed
// arrays in them.
#include "platform/large_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A half-open byte range [from, to) of one allocation, used to check that no two allocations
// overlap.
struct Taken {
    uintptr_t from, to;
};

// Allocations of many sizes and alignments, some larger than a block: each
// aligned as asked, all writable and apart, and counted.
TEST(LargeBlocks, AllocationsAreAlignedApartAndCounted) {
    LargeBlocks blocks(kLargeBlockAlignment);
    std::vector<Taken> taken;
    uint64_t asked = 0;
    // The sizes sit just below, just above and well above kLargeBlockAlignment, and they include
    // zero.
    const size_t sizes[] = {1, 7, 24, 4096, 100000, kLargeBlockAlignment - 3, kLargeBlockAlignment + 1,
                            3 * kLargeBlockAlignment, 0, 16};
    const size_t alignments[] = {1, 8, 16, 64, 4096};
    int n = 0;
    for (int round = 0; round < 3; ++round)
        for (size_t size : sizes)
            for (size_t alignment : alignments) {
                void* at = blocks.allocate(size, alignment);
                ASSERT_NE(at, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % alignment, 0u) << size << " " << alignment;
                // Each allocation is filled with a different byte, which proves the whole range is
                // writable.
                std::memset(at, ++n & 0xff, size);
                taken.push_back({reinterpret_cast<uintptr_t>(at), reinterpret_cast<uintptr_t>(at) + size});
                asked += size;
            }
    std::sort(taken.begin(), taken.end(),
              [](const Taken& x, const Taken& y) { return std::tie(x.from, x.to) < std::tie(y.from, y.to); });
    // After sorting by start, each range must end at or before the next one begins. A zero-size
    // allocation has from equal to to, so it may share an address with its neighbour's start.
    for (size_t i = 1; i < taken.size(); ++i) EXPECT_LE(taken[i - 1].to, taken[i].from);
    // The check asks only for a lower bound: the count must cover every byte requested.
    EXPECT_GE(blocks.bytes(), asked);
}

// A pmr vector in the blocks grows and keeps its values as any vector.
TEST(LargeBlocks, HoldVectorsThatGrow) {
    LargeBlocks blocks;
    std::pmr::vector<uint64_t> values(&blocks);
    // A million pushes make the vector reallocate repeatedly inside the blocks.
    for (uint64_t i = 0; i < 1000000; ++i) values.push_back(i * 2654435761u);
    // Every 997th element is sampled, which checks that the values survived each move.
    for (uint64_t i = 0; i < values.size(); i += 997) EXPECT_EQ(values[i], i * 2654435761u);
    EXPECT_GE(blocks.bytes(), values.size() * sizeof(uint64_t));
}

TEST(ZeroedArray, IsZeroAtFirstSmallOrLargeAndMoves) {
    // With 8-byte elements, kLargeBlockAlignment/32 elements take a quarter of that alignment in
    // bytes, and 3*kLargeBlockAlignment/8+5 elements take three alignments plus 40 bytes.
    for (size_t size : {size_t{0}, size_t{1}, size_t{1000}, kLargeBlockAlignment / 32, kLargeBlockAlignment,
                        3 * kLargeBlockAlignment / 8 + 5}) {
        ZeroedArray<uint64_t> array(size);
        ASSERT_EQ(array.size(), size);
        bool allZero = true;
        for (size_t i = 0; i < size; ++i) allZero = allZero && array[i] == 0;
        EXPECT_TRUE(allZero) << size;
        // The values start at 1, so the first is 1 and the last equals size, and neither can be
        // mistaken for the zero fill.
        for (size_t i = 0; i < size; ++i) array[i] = i + 1;
        ZeroedArray<uint64_t> moved(std::move(array));
        // The moved-from array must report size zero.
        EXPECT_EQ(array.size(), 0u);
        ASSERT_EQ(moved.size(), size);
        if (size > 0) {
            EXPECT_EQ(moved[size - 1], size);
        }
        ZeroedArray<uint64_t> other(3);
        // Move-assignment onto an array that already holds three elements.
        other = std::move(moved);
        ASSERT_EQ(other.size(), size);
        if (size > 0) {
            EXPECT_EQ(other[0], 1u);
        }
    }
}

}  // namespace
