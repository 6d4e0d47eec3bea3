/*
 * Hands out LargeBlocks' memory by moving a pointer through the free part of the latest system
 * block. A request that does not fit takes a new block and is retried there; a request larger than
 * the usual block size gets a block of its own, returned whole. Every block taken is recorded, and
 * the destructor gives each one back.
 */
#include "platform/large_blocks.h"

#include <cassert>
#include <cstdint>
#include <new>

namespace {

size_t roundedUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

LargeBlocks::LargeBlocks(size_t blockBytes)
    : blockBytes_(roundedUp(blockBytes == 0 ? 1 : blockBytes, kLargeBlockAlignment)) {}

LargeBlocks::~LargeBlocks() {
    for (const Block& block : blocks_) giveBackSystemBlock(block.base, block.bytes);
}

void* LargeBlocks::do_allocate(size_t bytes, size_t alignment) {
    assert(alignment > 0 && (alignment & (alignment - 1)) == 0 && alignment <= kLargeBlockAlignment);
    const uintptr_t at = reinterpret_cast<uintptr_t>(next_);
    // Bytes to the next multiple of alignment: at 0x1003 with alignment 8, (8 - 3) % 8 gives 5,
    // and an address already aligned gives 0.
    const size_t padding = static_cast<size_t>((alignment - at % alignment) % alignment);
    if (next_ == nullptr || padding > static_cast<size_t>(end_ - next_) ||
        bytes > static_cast<size_t>(end_ - next_) - padding) {
        if (bytes > SIZE_MAX - kLargeBlockAlignment) throw std::bad_alloc();
        const size_t size = bytes > blockBytes_ ? roundedUp(bytes, kLargeBlockAlignment) : blockBytes_;
        blocks_.reserve(blocks_.size() + 1);  // so that a block taken is always held
        void* base = takeSystemBlock(size);
        if (base == nullptr) throw std::bad_alloc();
        blocks_.push_back({base, size});
        // A block of its own leaves the last block's free part as it was.
        if (size > blockBytes_ && next_ != nullptr) {
            allocated_ += bytes;
            return base;
        }
        next_ = static_cast<char*>(base);
        end_ = next_ + size;
        // The retry fits: the fresh block is at least bytes long and aligned to
        // kLargeBlockAlignment, so it needs no padding.
        return do_allocate(bytes, alignment);
    }
    char* result = next_ + padding;
    next_ = result + bytes;
    allocated_ += padding + bytes;
    return result;
}
