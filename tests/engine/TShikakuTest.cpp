/*
 * Tests the tables of TTShikaku and ThTShikaku on square cuts of width 32, 100 and 256. TTShikaku
 * keeps the cut on and below the anti-diagonal; ThTShikaku keeps only the part with column at
 * least row. Each fills the rest by mirroring across the diagonals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "CodedCut.h"
#include "UmuTShikaku.h"
#include "UmuThShikaku.h"

// Table coordinates: the diagonal is x = y, the anti-diagonal x + y = W - 1.

TEST(TShikaku, KeepsTheHalfBelowTheAntiDiagonalAndMirrorsItAbove) {
    for (int W : {32, 100, 256}) {
        SCOPED_TRACE(W);
        auto unit = std::make_unique<TTShikaku>();
        ASSERT_TRUE(unit->Prepare({W, W}, false));
        const auto& t = unit->OutMap;
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < W; ++y) {
                // Cells on or below the anti-diagonal show their own cut pixel.
                if (x + y <= W - 1) { ASSERT_EQ(t[x][y], Code(x, y)) << x << "," << y; }
                // Every cell equals its reflection across the anti-diagonal.
                ASSERT_EQ(t[x][y], t[W - 1 - y][W - 1 - x]) << x << "," << y;
            }
        EXPECT_EQ(t[W - 1][W - 1], Code(0, 0));
        EXPECT_EQ(t[W - 1][0], Code(W - 1, 0));
        EXPECT_EQ(t[0][W - 1], Code(0, W - 1));
        // (5, W - 1) reflects to (0, W - 6). At W = 32 that is Code(0, 26).
        EXPECT_EQ(t[5][W - 1], Code(0, W - 6));
        EXPECT_EQ(t[W - 1][5], Code(W - 6, 0));
    }
}

TEST(ThTShikaku, ShowsOnlyTheBottomQuarterSymmetricAboutBothDiagonals) {
    for (int W : {32, 100, 256}) {
        SCOPED_TRACE(W);
        auto unit = std::make_unique<ThTShikaku>();
        ASSERT_TRUE(unit->Prepare({W, W}, false));
        const auto& t = unit->OutMap;
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < W; ++y) {
                // The kept half shows the pixel with the larger coordinate as column, so only
                // pixels with column at least row appear.
                if (x + y <= W - 1) { ASSERT_EQ(t[x][y], Code(std::max(x, y), std::min(x, y))) << x << "," << y; }
                ASSERT_EQ(t[x][y], t[y][x]) << x << "," << y;
                ASSERT_EQ(t[x][y], t[W - 1 - y][W - 1 - x]) << x << "," << y;
            }
        // Every edge shows the cut's bottom row.
        EXPECT_EQ(t[W - 1][W - 1], Code(0, 0));
        EXPECT_EQ(t[0][W - 1], Code(W - 1, 0));
        // (W - 1, 7) reflects across the anti-diagonal to (W - 8, 0).
        EXPECT_EQ(t[W - 1][7], Code(W - 8, 0));
    }
}
