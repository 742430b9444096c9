#ifndef QV_TESTS_SUPPORT_ALLOCATION_COUNTER_H
#define QV_TESTS_SUPPORT_ALLOCATION_COUNTER_H

// Counts every allocation of the test program that includes it, through the global
// allocation functions below. Include it in exactly one source file of a program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocationCount{0};
}

void* operator new(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Kept out of line: inlined into a caller, the compiler would see malloc'ed memory from
// operator new reach free and warn about a mismatch that is none.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#endif
