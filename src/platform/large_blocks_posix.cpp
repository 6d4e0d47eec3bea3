// Blocks mapped anonymously; on Linux, transparent huge pages asked for
// (where the system gives them only on request, as Debian's does).
#include <sys/mman.h>

#include <cstdint>

#include "platform/large_blocks.h"

void* takeSystemBlock(size_t bytes) {
    // Mapped with room to align, the parts outside the aligned block
    // unmapped again.
    const size_t room = bytes + kLargeBlockAlignment;
    void* mapped = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kLargeBlockAlignment - 1) / kLargeBlockAlignment * kLargeBlockAlignment;
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t end = start + room;
    if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);  // a request: refused, small pages serve
#endif
    return block;
}

void giveBackSystemBlock(void* block, size_t bytes) { munmap(block, bytes); }
