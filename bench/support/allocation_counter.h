// Counts heap allocations made through operator new, so a benchmark can show
// that the code it times allocates nothing. Linking this file replaces the
// global operator new of the program.
#ifndef BENCH_SUPPORT_ALLOCATION_COUNTER_H
#define BENCH_SUPPORT_ALLOCATION_COUNTER_H

#include <cstdint>

int64_t AllocationCount();
// The bytes those allocations asked for, in all.
int64_t AllocatedBytes();

#endif // BENCH_SUPPORT_ALLOCATION_COUNTER_H
