/*
 * Tests TShikaku on cuts three pixels thin. The tile's four-pixel side repeats the middle column
 * or row once. It also tests TNone, whose tile is the cut itself, or with shuffling exactly the
 * cut's pixels in another order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "CodedCut.h"
#include "UmuNone.h"
#include "UmuShikaku.h"

TEST(Shikaku, ThinCutsRepeatTheirMiddleColumnOrRowOnce) {
    // For a 3-pixel side, 2 * 3 - 2 = 4. The mirror repeats index 1 after index 2.
    const int shown[] = {0, 1, 2, 1};
    {
        auto unit = std::make_unique<TShikaku>();
        ASSERT_TRUE(unit->Prepare({3, 32}, false));
        ASSERT_TRUE(unit->Execute(CodedCut(3, 32)));
        ASSERT_EQ(unit->ResultBitmap.Width(), 4);
        // 2 * 32 - 2 = 62.
        ASSERT_EQ(unit->ResultBitmap.Height(), 62);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(ShownCode(unit->ResultBitmap, column, 0), Code(shown[column], 31)) << column;
    }
    {
        auto unit = std::make_unique<TShikaku>();
        ASSERT_TRUE(unit->Prepare({32, 3}, false));
        ASSERT_TRUE(unit->Execute(CodedCut(32, 3)));
        ASSERT_EQ(unit->ResultBitmap.Width(), 62);
        ASSERT_EQ(unit->ResultBitmap.Height(), 4);
        // Pixel rows of the cut counted from the top: table row 2 - n.
        for (int row = 0; row < 4; ++row) EXPECT_EQ(ShownCode(unit->ResultBitmap, 5, row), Code(5, 2 - shown[row])) << row;
    }
}

TEST(None, TileIsTheCutOrEachOfItsPixelsOnceWhenShuffled) {
    const Bitmap cut = CodedCut(37, 40);
    auto plain = std::make_unique<TNone>();
    ASSERT_TRUE(plain->Prepare({37, 40}, false));
    ASSERT_TRUE(plain->Execute(cut));
    for (int row = 0; row < 40; ++row)
        ASSERT_EQ(std::memcmp(plain->ResultBitmap.ScanLine(row), cut.ScanLine(row), cut.RowBytes()), 0) << row;

    auto shuffled = std::make_unique<TNone>();
    ASSERT_TRUE(shuffled->Prepare({37, 40}, true));
    ASSERT_TRUE(shuffled->Execute(cut));
    std::vector<int> shown, upright;
    for (int row = 0; row < 40; ++row)
        for (int column = 0; column < 37; ++column) {
            shown.push_back(ShownCode(shuffled->ResultBitmap, column, row));
            // Pixel row r from the top holds table row 39 - r of the 40-row cut.
            upright.push_back(Code(column, 39 - row));
        }
    // The shuffled tile must differ from the cut in order. After sorting it must be equal, so
    // every pixel appears exactly once.
    EXPECT_NE(shown, upright);
    std::sort(shown.begin(), shown.end());
    std::sort(upright.begin(), upright.end());
    EXPECT_EQ(shown, upright);
}
