/*
 * Works out the comparer's memory budget from the machine's physical memory and the limits set on
 * the process.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "platform/memory_budget.h"

namespace {

constexpr uint64_t kMebibyte = 1024 * 1024;

// Half of a limit set on the process (ulimit -v, ulimit -d), or no limit.
uint64_t halfOfLimit(int resource) {
    struct rlimit limit;
    // A limit that cannot be read counts as no limit.
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    return static_cast<uint64_t>(limit.rlim_cur) / 2;
}

}  // namespace

uint64_t comparisonMemoryBudget() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    // Where the memory size is unknown, the budget starts at 512 MiB. For example, 16 GiB of
    // memory gives 4 GiB before the limits can lower it.
    uint64_t budget = pages > 0 && pageSize > 0
                          ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 4
                          : 512 * kMebibyte;
    budget = std::min({budget, halfOfLimit(RLIMIT_AS), halfOfLimit(RLIMIT_DATA)});
    if (sizeof(void*) == 4) budget = std::min<uint64_t>(budget, 512 * kMebibyte);
    return budget;
}
