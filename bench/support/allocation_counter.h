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

// The allocations, among those above, made while a ServiceCall was alive on
// any thread: the host's services (the inference service, the accelerator)
// allocate as they please, and on worker threads of their own, so that the
// library's own allocations are the rest.
int64_t ServiceAllocationCount();

// Marks a call into a host service for as long as it lives.
class ServiceCall {
public:
    ServiceCall();
    ~ServiceCall();
    ServiceCall(const ServiceCall &) = delete;
    ServiceCall &operator=(const ServiceCall &) = delete;
};

#endif // BENCH_SUPPORT_ALLOCATION_COUNTER_H
