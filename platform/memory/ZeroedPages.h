#pragma once

#include <cstddef>

/// Memory of its own, all zeros, for a picture or table that a run writes: aligned and
/// advised so that the system may hold it in huge pages, whose first touch costs a small
/// part of that of the many small pages they replace. Raises std::bad_alloc when the
/// system has no memory to give; `bytes` must not be 0.
void* MapZeroed(std::size_t bytes);
/// Gives back what MapZeroed(bytes) returned.
void UnmapZeroed(void* start, std::size_t bytes) noexcept;

/// Maps in at once the pages of `bytes` bytes from `start`, memory a run is about to
/// write: one bulk fault costs far less than a fault on each page's first touch. Where
/// the system cannot do that, nothing happens and the pages come one by one as before.
void PrefaultForWriting(void* start, std::size_t bytes) noexcept;
