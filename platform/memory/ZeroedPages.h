#pragma once

#include <cstddef>

/// Memory of its own, all zeros, for a picture or table that a run writes, aligned so
/// that the system may hold it in huge pages. Raises std::bad_alloc when the system has
/// no memory to give; `bytes` must not be 0.
void* MapZeroed(std::size_t bytes);
/// Gives back what MapZeroed(bytes) returned.
void UnmapZeroed(void* start, std::size_t bytes) noexcept;

/// Maps in at once `bytes` bytes from `start`, inside memory from MapZeroed, which a run
/// is about to write: one bulk fault costs far less than a fault on each page's first
/// touch, and where most of a huge page is written, one huge page costs less than its
/// many small ones. Where the system cannot do that, the pages come one by one as before.
void PrefaultForWriting(void* start, std::size_t bytes) noexcept;
