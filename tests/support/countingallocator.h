#pragma once

// Replaces the global allocation functions with ones that count every allocation. Include it in exactly one
// source file of a test or benchmark program; read the count with lyrtest::allocationCount().

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace lyrtest
{

inline std::atomic<long> g_allocationCount{0};

/// Allocations made so far by the program.
inline long allocationCount()
{
    return g_allocationCount.load(std::memory_order_relaxed);
}

inline void* countedAllocation(std::size_t size)
{
    g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace lyrtest

// The replacements pair malloc with free; GCC cannot see that and warns at inlined call sites.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    return lyrtest::countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return lyrtest::countedAllocation(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
// The standard library's temporary buffers (std::stable_sort) take the nothrow form: it must pair with the free above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    lyrtest::g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    lyrtest::g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
