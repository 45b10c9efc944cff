#include "memory/ZeroedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
// Zeroing a whole huge page costs about as much as the first touch of a quarter of its
// small pages, so huge pages are asked for only where at least that much is written.
constexpr std::size_t kHugeWorth = kHugePage / 4;

std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t unit) { return (value + unit - 1) & ~(unit - 1); }
std::uintptr_t RoundDown(std::uintptr_t value, std::uintptr_t unit) { return value & ~(unit - 1); }

}  // namespace

void* MapZeroed(std::size_t bytes) {
    if (bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
    // A huge page needs a whole aligned stretch of its own: map one page more than
    // needed and give back what lies before and after the aligned part.
    const std::size_t size = RoundUp(bytes, kHugePage);
    void* p = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = RoundUp(start, kHugePage);
    const std::uintptr_t end = start + size + kHugePage;
    if (aligned > start) munmap(p, aligned - start);
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    return reinterpret_cast<void*>(aligned);
}

void UnmapZeroed(void* start, std::size_t bytes) noexcept { munmap(start, RoundUp(bytes, kHugePage)); }

void PrefaultForWriting(void* start, std::size_t bytes) noexcept {
    if (bytes == 0) return;
    static const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t end = from + bytes;
    // MapZeroed's memory is whole huge pages, so the advice may round out to them.
    if (bytes >= kHugeWorth)
        madvise(reinterpret_cast<void*>(RoundDown(from, kHugePage)),
                RoundUp(end, kHugePage) - RoundDown(from, kHugePage), MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(RoundDown(from, pageSize)), end - RoundDown(from, pageSize), MADV_POPULATE_WRITE);
}
