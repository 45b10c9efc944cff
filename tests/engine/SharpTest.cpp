/*
 * Tests TSharp's table. At width 32 the checks use hand-traced cells. For every even width from 32
 * to 256 they check that the table mirrors across its diagonal, that its two edges show the cut's
 * bottom row, and that no code leaves the cut.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CodedCut.h"
#include "UmuSharp.h"

TEST(Sharp, CellsOfTheFlowerAtWidth32) {
    auto unit = std::make_unique<TSharp>();
    ASSERT_TRUE(unit->Prepare({32, 32}, false));
    struct Case {
        int x, y, sx, sy;
    };
    const Case cases[] = {
        {1, 1, 1, 0},   {2, 2, 3, 0},     // diagonal: the bottom row at Round(sqrt(2) x)
        {10, 4, 10, 4},                   // on the 22.5-degree ray: taken directly
        {10, 5, 11, 4},                   // just above it: mirrored about the ray
        {22, 22, 31, 0},                  // the cut's last column
        {5, 22, 22, 5},                   // above the diagonal: mirrored about it
    };
    for (const Case& c : cases)
        EXPECT_EQ(unit->OutMap[c.x][c.y], Code(c.sx, c.sy)) << c.x << "," << c.y;
}

TEST(Sharp, TableIsSymmetricShowsTheBottomRowOnItsEdgesAndStaysInTheCut) {
    for (int W = 32; W <= 256; W += 2) {
        SCOPED_TRACE(W);
        auto unit = std::make_unique<TSharp>();
        ASSERT_TRUE(unit->Prepare({W, W}, false));
        const auto& t = unit->OutMap;
        // The checked quarter is R cells wide. At W = 32 that is Round(1.414 * 16) = 23.
        const int R = static_cast<int>(std::nearbyint(std::sqrt(2.0) * W / 2));
        int largestX = 0;
        for (int x = 0; x < R; ++x) {
            ASSERT_EQ(t[x][0], Code(x, 0));
            ASSERT_EQ(t[0][x], Code(x, 0));
            // Cell (x, x) shows bottom-row column Round(sqrt(2) x). At x = 22 that gives 31.1,
            // which rounds to the last column, 31.
            ASSERT_EQ(t[x][x], Code(static_cast<int>(std::nearbyint(std::sqrt(2.0) * x)), 0)) << x;
            for (int y = 0; y < R; ++y) {
                ASSERT_EQ(t[x][y], t[y][x]) << x << "," << y;
                // No cell reads a cut row above 75.
                ASSERT_LE(t[x][y] % 256, 75) << x << "," << y;
                largestX = std::max(largestX, t[x][y] / 256);
            }
        }
        ASSERT_LT(largestX, W);
        // At these widths some cell reaches the cut's last column.
        if (W == 32 || W == 34 || W == 256) { EXPECT_EQ(largestX, W - 1); }
    }
}
