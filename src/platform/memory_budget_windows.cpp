#include <windows.h>

#include <algorithm>

#include "platform/memory_budget.h"

uint64_t comparisonMemoryBudget() {
    constexpr uint64_t kMebibyte = 1024 * 1024;
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    uint64_t budget = 512 * kMebibyte;
    if (GlobalMemoryStatusEx(&status)) {
        // A 32-bit process has 2 to 4 GiB of address space, whatever the
        // machine holds.
        budget = std::min<uint64_t>(status.ullTotalPhys / 4, status.ullTotalVirtual / 2);
    }
    if (sizeof(void*) == 4) budget = std::min<uint64_t>(budget, 512 * kMebibyte);
    return budget;
}
