// Counts heap allocations, so a benchmark can show that the code it times
// allocates nothing, and how much a library it calls allocates. Linking this
// file replaces malloc and its family (operator new ends in malloc) for the
// whole program.
#ifndef BENCH_SUPPORT_ALLOCATION_COUNTER_H
#define BENCH_SUPPORT_ALLOCATION_COUNTER_H

#include <cstdint>

int64_t AllocationCount();
// The bytes those allocations asked for, in all.
int64_t AllocatedBytes();

#endif // BENCH_SUPPORT_ALLOCATION_COUNTER_H
