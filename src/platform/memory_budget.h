// How much memory the comparer may hold in this process.
#pragma once

#include <cstdint>

// The memory the comparer may hold in this process: a quarter of the
// machine's memory, at most half of a limit on the process's address
// space or data, and at most 512 MiB in a 32-bit build. Platform code
// (memory_budget_posix.cpp, memory_budget_windows.cpp).
uint64_t comparisonMemoryBudget();
