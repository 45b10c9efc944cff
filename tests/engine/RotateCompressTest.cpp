#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CodedCut.h"
#include "UmuRotateCompress.h"

namespace {

std::unique_ptr<TRotateCompress> Prepared(int w, int h, int rotate) {
    auto unit = std::make_unique<TRotateCompress>();
    unit->Rotate = rotate;
    EXPECT_TRUE(unit->Prepare({w, h}, false));
    return unit;
}

}  // namespace

TEST(RotateCompress, CellsShowTheCutAtRotateTimesTheirAngle) {
    struct Case {
        int w, h, rotate, x, y, sx, sy;
    };
    // Cut 32 x 32: table centre (11, 11), cut centre (16, 16).
    const Case cases[] = {
        {32, 32, 2, 11, 11, 16, 16},  {32, 32, 3, 11, 11, 16, 16}, {32, 32, 4, 11, 11, 16, 16},
        {32, 32, 2, 13, 11, 18, 16},  {32, 32, 3, 13, 11, 18, 16}, {32, 32, 4, 13, 11, 18, 16},
        {32, 32, 2, 11, 14, 13, 16},  {32, 32, 3, 11, 14, 16, 13}, {32, 32, 4, 11, 14, 19, 16},
        {32, 32, 2, 0, 0, 16, 31},    {32, 32, 3, 0, 0, 27, 6},
        // The extended products fall on the side of a whole number that decides these
        // two; double precision would give (15, 15) and (6, 26).
        {32, 32, 3, 12, 10, 16, 15},  {32, 32, 3, 21, 21, 7, 26},
        // An oblong cut: the table follows its smaller side, the centre is its own.
        {256, 40, 3, 14, 14, 128, 20},
    };
    for (const Case& c : cases) {
        auto unit = Prepared(c.w, c.h, c.rotate);
        EXPECT_EQ(unit->OutMap[c.x][c.y], Code(c.sx, c.sy))
            << c.w << "x" << c.h << " rotate " << c.rotate << " cell " << c.x << "," << c.y;
    }
}

TEST(RotateCompress, RotateZeroShowsTheCentreRowRightOfTheCentre) {
    struct Case {
        int w, h, N;
    };
    for (const Case& c : {Case{32, 32, 22}, Case{256, 40, 28}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto unit = Prepared(c.w, c.h, 0);
        const int h = c.N / 2;
        for (int x = 0; x < c.N; ++x)
            for (int y = 0; y < c.N; ++y) {
                const int r = static_cast<int>(std::sqrt((x - h) * (x - h) + (y - h) * (y - h)));
                ASSERT_EQ(unit->OutMap[x][y], Code(c.w / 2 + r, c.h / 2)) << x << "," << y;
            }
    }
}
