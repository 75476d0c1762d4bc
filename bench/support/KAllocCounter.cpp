/*
 * Sends the replaced forms of operator new through one helper, which bumps a shared atomic counter
 * and then takes memory from malloc or aligned_alloc. The deletes can all end in free because it
 * accepts blocks from either source.
 */
#include "bench/support/KAllocCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_Allocations{0};

void* CountedAllocate(std::size_t size, std::size_t alignment)
{
    // Relaxed order is enough: the counter publishes no other data. Requests that then fail are
    // counted too.
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the check below would mistake for exhausted memory.
    if (size == 0)
        size = 1;
    // aligned_alloc gets a size rounded up to a multiple of the alignment: 100 bytes at 64 become
    // 128.
    void* block = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                                                        : std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace

uint64_t KAllocationCount() { return g_Allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) { return CountedAllocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return CountedAllocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t alignment) { return CountedAllocate(size, std::size_t(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return CountedAllocate(size, std::size_t(alignment)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would terminate the program, so failure becomes
    // null here.
    try {
        return CountedAllocate(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
