#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "memory/ZeroedPages.h"

/// One of the engine's fixed tables, all zeros when created, held in memory of its own.
/// The system zeroes such memory only where it is first touched, so a run pays for the
/// part of the table its cut uses rather than for the whole. Indexing goes through the
/// table's own checked operator[].
template <typename Table>
class ZeroedTable {
    static_assert(std::is_trivially_copyable_v<Table> && std::is_trivially_destructible_v<Table>,
                  "the table is plain data whose zero bytes are zero values");

public:
    ZeroedTable() : table_(static_cast<Table*>(MapZeroed(sizeof(Table)))) {}
    ~ZeroedTable() { UnmapZeroed(table_, sizeof(Table)); }
    ZeroedTable(const ZeroedTable&) = delete;
    ZeroedTable& operator=(const ZeroedTable&) = delete;

    /// Maps in the memory of the first `count` entries at once, ahead of a run that
    /// writes all of them; the rest of the table stays untouched.
    void Prefault(std::int64_t count) {
        const std::int64_t entries = std::clamp<std::int64_t>(count, 0, Table::size());
        PrefaultForWriting(table_, static_cast<std::size_t>(entries) * (sizeof(Table) / Table::size()));
    }

    decltype(auto) operator[](std::int64_t index) { return (*table_)[index]; }
    decltype(auto) operator[](std::int64_t index) const { return std::as_const(*table_)[index]; }

private:
    Table* table_;
};
