// Counts heap allocations made through the global operator new, so benchmarks can show that
// a steady play frame allocates nothing.
#pragma once

#include <cstdint>

namespace mv::bench {

std::uint64_t AllocationCount();
// While on, every allocation prints its call stack to stderr (to find what allocates).
void TraceAllocations(bool on);

}  // namespace mv::bench
