#pragma once

#include <cstddef>

/// Maps in at once the pages of `bytes` bytes from `start`, memory a run is about to
/// write: one bulk fault costs far less than a fault on each page's first touch. Where
/// the system cannot do that, nothing happens and the pages come one by one as before.
void PrefaultForWriting(void* start, std::size_t bytes) noexcept;
