#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

/// One of the engine's fixed tables, all zeros when created, held in memory of its own.
/// The system hands such memory out as pages that are zeroed only when first touched,
/// so a run pays for the cells its cut uses rather than for the whole table. Indexing
/// goes through the table's own checked operator[].
template <typename Table>
class ZeroedTable {
    static_assert(std::is_trivially_copyable_v<Table> && std::is_trivially_destructible_v<Table>,
                  "the table is plain data whose zero bytes are zero values");

public:
    ZeroedTable() : table_(static_cast<Table*>(std::calloc(1, sizeof(Table)))) {
        if (!table_) throw std::bad_alloc();
    }
    ~ZeroedTable() { std::free(table_); }
    ZeroedTable(const ZeroedTable&) = delete;
    ZeroedTable& operator=(const ZeroedTable&) = delete;

    decltype(auto) operator[](std::int64_t index) { return (*table_)[index]; }
    decltype(auto) operator[](std::int64_t index) const { return std::as_const(*table_)[index]; }

private:
    Table* table_;
};
