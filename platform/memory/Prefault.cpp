#include "Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void PrefaultForWriting(void* start, std::size_t bytes) noexcept {
    if (bytes == 0) return;
    static const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // The advice takes whole pages; writing is what maps them in, so the contents of the
    // pages shared with neighbouring memory stay as they are.
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) & ~(pageSize - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(start) + bytes;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}
