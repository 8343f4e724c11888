#include "support/allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own entry points of its allocator. The definitions below take the
// place of malloc and its family for the whole program, shared libraries
// included (OpenCV's matrices come from posix_memalign, not from new), so
// every heap allocation is counted once, whoever makes it.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {
// Constant-initialised: the loader allocates before any constructor runs.
std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_allocatedBytes{0};
std::atomic<int64_t> g_serviceAllocations{0};
std::atomic<int> g_serviceCalls{0};

void Count(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_serviceCalls.load(std::memory_order_relaxed) > 0) {
        g_serviceAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    g_allocatedBytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
}

bool PowerOfTwo(size_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}
} // namespace

int64_t AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

int64_t AllocatedBytes()
{
    return g_allocatedBytes.load(std::memory_order_relaxed);
}

int64_t ServiceAllocationCount()
{
    return g_serviceAllocations.load(std::memory_order_relaxed);
}

ServiceCall::ServiceCall()
{
    g_serviceCalls.fetch_add(1, std::memory_order_relaxed);
}

ServiceCall::~ServiceCall()
{
    g_serviceCalls.fetch_sub(1, std::memory_order_relaxed);
}

extern "C" {
void *malloc(size_t size)
{
    Count(size);
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    Count(count * size);
    return __libc_calloc(count, size);
}

// A realloc that moves or grows the block is a new allocation; one that only
// frees (size 0) is not.
void *realloc(void *p, size_t size)
{
    if (size != 0) {
        Count(size);
    }
    return __libc_realloc(p, size);
}

void *memalign(size_t alignment, size_t size)
{
    Count(size);
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    Count(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
    if (!PowerOfTwo(alignment) || alignment % sizeof(void *) != 0) {
        return EINVAL;
    }
    Count(size);
    void *p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}
}
