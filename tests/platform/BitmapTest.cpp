/*
 * Checks resizing, row range checks, clipped drawing and rectangle copying on Bitmap. Numbered
 * pictures record each pixel's own column and row, and Origin reads them back, so every check can
 * say which source pixel landed where.
 */
#include "core/Bitmap.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"

namespace {

// Each pixel's blue byte holds its column, green its row: a copy shows where it came from.
Bitmap Numbered(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            b.ScanLine(y)[3 * x] = static_cast<std::uint8_t>(x);
            b.ScanLine(y)[3 * x + 1] = static_cast<std::uint8_t>(y);
            // A nonzero third byte tells a copied pixel from a black one, whose three bytes are
            // all 0.
            b.ScanLine(y)[3 * x + 2] = 7;
        }
    return b;
}

std::pair<int, int> Origin(const Bitmap& b, int x, int y) {
    return {b.ScanLine(y)[3 * x], b.ScanLine(y)[3 * x + 1]};
}

}  // namespace

TEST(Bitmap, ResizeKeepsTopLeftAndBlackensNewPixels) {
    Bitmap b = Numbered(4, 3);
    // Widening from 4 to 6 while dropping a row keeps pixel (3,1) as it was, and the new column 5
    // is black.
    b.SetSize(6, 2);
    EXPECT_EQ(Origin(b, 3, 1), std::make_pair(3, 1));
    EXPECT_EQ(b.ScanLine(0)[3 * 5 + 2], 0);
    b.SetSize(6, 5);
    EXPECT_EQ(b.ScanLine(4)[0], 0);
    // After SetSize(6, 5) the valid rows are 0 to 4, so both 5 and -1 are out of range.
    EXPECT_THROW(b.ScanLine(5), ERangeError);
    EXPECT_THROW(b.ScanLine(-1), ERangeError);
    EXPECT_THROW(b.SetSize(-1, 2), EInvalidGraphic);
}

TEST(Bitmap, DrawClipsToTarget) {
    Bitmap target(3, 3);
    // At offset (1,-1), source row 1 lands on target row 0 and source column 0 lands on target
    // column 1. So target (2,2) shows source (1,3), and target column 0 keeps its black bytes.
    target.Draw(1, -1, Numbered(5, 5));
    EXPECT_EQ(Origin(target, 0, 0), std::make_pair(0, 0));
    EXPECT_EQ(target.ScanLine(0)[2], 0);  // column 0 untouched
    EXPECT_EQ(Origin(target, 1, 0), std::make_pair(0, 1));
    EXPECT_EQ(Origin(target, 2, 2), std::make_pair(1, 3));
}

TEST(Bitmap, OverlappingCopiesActAsThroughATemporary) {
    struct Case {
        const char* name;
        Rect to, from;
    };
    const Case cases[] = {
        {"rows down", {0, 2, 8, 7}, {0, 1, 8, 6}},
        {"rows up", {0, 1, 8, 6}, {0, 2, 8, 7}},
        {"columns right", {2, 0, 7, 8}, {1, 0, 6, 8}},
        {"columns left", {1, 0, 6, 8}, {2, 0, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b = Numbered(8, 8);
        // In each case the source is shifted by one row or column against the destination, so the
        // two overlap. Every destination pixel must still show the source pixel from before the
        // copy.
        b.CopyRect(c.to, b, c.from);
        for (int y = 0; y < c.to.Height(); ++y)
            for (int x = 0; x < c.to.Width(); ++x)
                ASSERT_EQ(Origin(b, c.to.left + x, c.to.top + y), std::make_pair(c.from.left + x, c.from.top + y));
    }
}

TEST(Bitmap, CopyRectFromOutsideSourceCopiesOnlyTheOverlap) {
    Bitmap b(2, 2);
    // Only source pixel (2,2) lies inside the 3x3 picture, and it lands at (0,0). Pixel (1,1)'s
    // third byte stays 0.
    b.CopyRect(Rect{0, 0, 2, 2}, Numbered(3, 3), Rect{2, 2, 4, 4});
    EXPECT_EQ(Origin(b, 0, 0), std::make_pair(2, 2));
    EXPECT_EQ(b.ScanLine(1)[5], 0);
}
