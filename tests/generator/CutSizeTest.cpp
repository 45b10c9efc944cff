/*
 * Checks the cut sizes that CutSize gives for each aspect value XY. For utShikaku and utNone a
 * positive XY shrinks the width and a negative one the height, at four base sizes. Other kinds
 * stay square, and the results for XY beyond the table's range are fixed.
 */
#include "CutSize.h"

#include <gtest/gtest.h>

TEST(CutSize, AspectShrinksOneSideOfTheRectangleKindsOnly) {
    // The shrunk side for XY = 1..5 at four sizes; for -1..-5 it becomes the height.
    const struct {
        int baseSize;
        int shrunk[5];
    } rows[] = {
        {32, {26, 20, 15, 9, 3}},
        {64, {52, 41, 29, 18, 6}},
        {100, {82, 64, 46, 28, 10}},
        {256, {210, 164, 118, 72, 26}},
    };
    // The same row of shrunk sides serves both signs: only which coordinate shrinks changes.
    for (const auto& row : rows)
        for (int xy = 1; xy <= 5; ++xy) {
            SCOPED_TRACE(std::to_string(row.baseSize) + " XY " + std::to_string(xy));
            const TPoint tall = CutSize(utShikaku, row.baseSize, xy);
            EXPECT_EQ(tall.X, row.shrunk[xy - 1]);
            EXPECT_EQ(tall.Y, row.baseSize);
            const TPoint wide = CutSize(utNone, row.baseSize, -xy);
            EXPECT_EQ(wide.X, row.baseSize);
            EXPECT_EQ(wide.Y, row.shrunk[xy - 1]);
        }
    for (TUnitType kind : {utSankaku, utDll, utRotateCompress}) {
        const TPoint square = CutSize(kind, 32, 5);
        EXPECT_EQ(square.X, 32);
        EXPECT_EQ(square.Y, 32);
    }
    // XY = 6 continues the steps past zero, so a base of 32 gives a width of -3.
    EXPECT_EQ(CutSize(utShikaku, 32, 6).X, -3);
    // An XY near the lowest int still gives INT32_MIN as the height.
    EXPECT_EQ(CutSize(utShikaku, 32, -2000000000).Y, INT32_MIN);
}
