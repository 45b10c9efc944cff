/*
 * Tests the conversions of TUnitType to and from its stored registry code and its list index, and
 * of the transform type to and from its stored code. Codes and indexes follow separate orders:
 * utSharp is stored as 7 but listed at index 4, and utReserved is stored as 6 but listed last at
 * index 8.
 */
#include "UCommon.h"

#include <gtest/gtest.h>

#include <climits>

TEST(UnitTypeCodes, EveryKindHasItsStoredCodeAndListIndex) {
    const struct {
        TUnitType kind;
        std::int32_t code, index;
    } table[] = {
        {utUndefined, -1, 0}, {utSankaku, 0, 0}, {utSankaku2, 1, 1}, {utTShikaku, 2, 2},
        {utThTShikaku, 3, 3}, {utShikaku, 4, 6}, {utNone, 5, 7},     {utSharp, 7, 4},
        {utReserved, 6, 8},   {utDll, -1, 0},    {utRotateCompress, 8, 5},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        EXPECT_EQ(UnitTypeToRegValue(row.kind), row.code);
        EXPECT_EQ(UnitTypeToItemIndex(row.kind), row.index);
        // Every kind but the two without a code of their own comes back unchanged from
        // the registry and from the list; those two come back as the fallbacks.
        const bool hasOwnCode = row.kind != utUndefined && row.kind != utDll;
        EXPECT_EQ(RegValueToUnitType(row.code), hasOwnCode ? row.kind : utUndefined);
        EXPECT_EQ(ItemIndexToUnitType(row.index), hasOwnCode ? row.kind : utSankaku);
    }
}

TEST(UnitTypeCodes, CodesAndIndexesWithoutARowGiveTheFallbacks) {
    // Codes and indexes outside the table, including the int limits, give the fallbacks.
    for (std::int32_t code : {-1, 9, 100, INT_MIN, INT_MAX}) EXPECT_EQ(RegValueToUnitType(code), utUndefined) << code;
    for (std::int32_t index : {-1, 9, INT_MIN}) EXPECT_EQ(ItemIndexToUnitType(index), utSankaku) << index;
}

TEST(UnitTypeCodes, TransTypeIsStoredAsOneOrTwo) {
    EXPECT_EQ(TransTypeToRegValue(ttBasic), 1);
    EXPECT_EQ(TransTypeToRegValue(ttDll), 2);
    EXPECT_EQ(RegValueToTransType(2), ttDll);
    // Every code but 2, including 0 and -1, reads as ttBasic.
    for (std::int32_t code : {1, 0, -1, 3}) EXPECT_EQ(RegValueToTransType(code), ttBasic) << code;
}
