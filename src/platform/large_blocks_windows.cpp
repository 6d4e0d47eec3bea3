// Blocks reserved and committed at once; Windows gives large pages only
// to accounts with a privilege examination machines do not grant, so the
// blocks are of small pages, which Windows touches in for less.
#include <windows.h>

#include "platform/large_blocks.h"

void* takeSystemBlock(size_t bytes) {
    // VirtualAlloc's blocks are aligned to 64 KB: the alignment asked for
    // is had by taking more and using the aligned part.
    const size_t room = bytes + kLargeBlockAlignment;
    void* reserved = VirtualAlloc(nullptr, room, MEM_RESERVE, PAGE_NOACCESS);
    if (reserved == nullptr) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(reserved);
    const uintptr_t aligned = (start + kLargeBlockAlignment - 1) / kLargeBlockAlignment * kLargeBlockAlignment;
    void* block = VirtualAlloc(reinterpret_cast<void*>(aligned), bytes, MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr) {
        VirtualFree(reserved, 0, MEM_RELEASE);
        return nullptr;
    }
    return block;
}

void giveBackSystemBlock(void* block, size_t bytes) {
    (void)bytes;
    // The whole reservation goes with its base: find it from the block.
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(block, &info, sizeof info) != 0) VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
}
