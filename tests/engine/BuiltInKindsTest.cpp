/*
 * Checks the built-in transform kinds against a table of cut sizes. Each case prepares a unit for
 * a w x h cut, with and without shuffle, and checks that every cell of its TW x TH basic table
 * names a pixel of the cut. Executing on a CodedCut must then give a tile that shows those codes,
 * and for mirrored kinds mirrors them across its far edges. Further tests compare shuffled with
 * plain units and feed sizes that Prepare must refuse with a given code.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CodedCut.h"
#include "UmuNone.h"
#include "UmuRotateCompress.h"
#include "UmuSankaku.h"
#include "UmuSankaku2.h"
#include "UmuSharp.h"
#include "UmuShikaku.h"
#include "UmuTShikaku.h"
#include "UmuThShikaku.h"

// What every built-in kind shares: its tile size, a basic table that names a cut pixel
// in every cell, a tile that shows that table mirrored, and a shuffle that keeps the
// geometry.

namespace {

using Factory = std::unique_ptr<TMakeUnit> (*)();

// Lets the table hold one plain function pointer per kind; the unit keeps all its defaults.
template <typename T>
std::unique_ptr<TMakeUnit> Make() {
    return std::make_unique<T>();
}

// The table sizes listed for TRotateCompress are those it gives with Rotate 3; the size test also
// uses one left at its default Rotate.
std::unique_ptr<TMakeUnit> MakeRotateCompress() {
    auto unit = std::make_unique<TRotateCompress>();
    unit->Rotate = 3;
    return unit;
}

struct Shape {
    const char* kind;
    Factory make;
    int w, h;
    int TW, TH;     // the basic table
    bool mirrored;  // tile (2TW-2) x (2TH-2) mirrored, else the table alone
};

// The sizes include a side of 3, the largest side of 256 and, for TSharp and TRotateCompress,
// tables smaller than the cut: a 32 x 32 TSharp cut gives a 23 x 23 table and so a 44 x 44 tile.
const Shape kShapes[] = {
    {"TNone", Make<TNone>, 26, 32, 26, 32, false},
    {"TNone", Make<TNone>, 15, 40, 15, 40, false},
    {"TNone", Make<TNone>, 32, 3, 32, 3, false},
    {"TShikaku", Make<TShikaku>, 32, 32, 32, 32, true},
    {"TShikaku", Make<TShikaku>, 256, 256, 256, 256, true},
    {"TShikaku", Make<TShikaku>, 3, 32, 3, 32, true},
    {"TShikaku", Make<TShikaku>, 32, 3, 32, 3, true},
    {"TShikaku", Make<TShikaku>, 15, 40, 15, 40, true},
    {"TTShikaku", Make<TTShikaku>, 32, 32, 32, 32, true},
    {"TTShikaku", Make<TTShikaku>, 256, 256, 256, 256, true},
    {"ThTShikaku", Make<ThTShikaku>, 32, 32, 32, 32, true},
    {"ThTShikaku", Make<ThTShikaku>, 256, 256, 256, 256, true},
    {"TSharp", Make<TSharp>, 32, 32, 23, 23, true},
    {"TSharp", Make<TSharp>, 36, 36, 25, 25, true},
    {"TSharp", Make<TSharp>, 64, 64, 45, 45, true},
    {"TSharp", Make<TSharp>, 128, 128, 91, 91, true},
    {"TSharp", Make<TSharp>, 256, 256, 181, 181, true},
    {"TRotateCompress", MakeRotateCompress, 32, 32, 22, 22, true},
    {"TRotateCompress", MakeRotateCompress, 36, 36, 25, 25, true},
    {"TRotateCompress", MakeRotateCompress, 64, 64, 45, 45, true},
    {"TRotateCompress", MakeRotateCompress, 128, 128, 90, 90, true},
    {"TRotateCompress", MakeRotateCompress, 256, 256, 181, 181, true},
    {"TRotateCompress", MakeRotateCompress, 256, 40, 28, 28, true},
};

std::string Name(const Shape& s) { return std::string(s.kind) + " " + std::to_string(s.w) + "x" + std::to_string(s.h); }

}  // namespace

TEST(BuiltInKinds, TileHasItsSizeAndShowsTheTableMirroredAcrossItsEdges) {
    for (const Shape& s : kShapes)
        for (bool shuffle : {false, true}) {
            SCOPED_TRACE(Name(s) + (shuffle ? " shuffled" : ""));
            auto unit = s.make();
            // Cells that BuildMap leaves alone keep this code and fail the check below.
            for (int x = 0; x < 768; ++x)
                for (int y = 0; y < 256; ++y) unit->OutMap[x][y] = -1;
            ASSERT_TRUE(unit->Prepare({s.w, s.h}, shuffle));
            for (int x = 0; x < s.TW; ++x)
                for (int y = 0; y < s.TH; ++y) {
                    const int code = unit->OutMap[x][y];
                    // A code packs source x * 256 + y, so on a 15 x 40 cut 14 * 256 + 39 = 3623
                    // passes, while any code with x of 15 or y of 40 fails.
                    ASSERT_TRUE(code >= 0 && code / 256 < s.w && code % 256 < s.h) << x << "," << y << ": " << code;
                }

            ASSERT_TRUE(unit->Execute(CodedCut(s.w, s.h)));
            EXPECT_EQ(unit->ErrorCode, 0);
            const Bitmap& tile = unit->ResultBitmap;
            const int tileW = s.mirrored ? 2 * s.TW - 2 : s.TW;
            const int tileH = s.mirrored ? 2 * s.TH - 2 : s.TH;
            ASSERT_EQ(tile.Width(), tileW);
            ASSERT_EQ(tile.Height(), tileH);
            // Table row y is counted from the bottom, so it sits in pixel row TH - 1 - y: with TH
            // 32, table row 0 is pixel row 31.
            for (int x = 0; x < s.TW; ++x)
                for (int y = 0; y < s.TH; ++y)
                    ASSERT_EQ(ShownCode(tile, x, s.TH - 1 - y), unit->OutMap[x][y]) << x << "," << y;
            if (!s.mirrored) continue;
            // The mirror does not repeat the edge columns: with TW 32 the tile is 62 wide, column
            // 61 equals column 1 and column 32 equals column 30, while columns 0 and 31 have no
            // copy.
            for (int row = 0; row < tileH; ++row)
                for (int i = 1; i <= s.TW - 2; ++i)
                    ASSERT_EQ(ShownCode(tile, tileW - i, row), ShownCode(tile, i, row)) << "column " << i;
            for (int j = 1; j <= s.TH - 2; ++j)
                for (int column = 0; column < tileW; ++column)
                    ASSERT_EQ(ShownCode(tile, column, tileH - j), ShownCode(tile, column, j)) << "row " << j;
        }
}

TEST(BuiltInKinds, ShuffleMovesPixelsButKeepsTheGeometry) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(Name(s));
        auto plain = s.make();
        auto shuffled = s.make();
        ASSERT_TRUE(plain->Prepare({s.w, s.h}, false));
        ASSERT_TRUE(shuffled->Prepare({s.w, s.h}, true));
        int moved = 0;
        for (int x = 0; x < s.TW; ++x)
            for (int y = 0; y < s.TH; ++y) {
                const int code = plain->OutMap[x][y];
                // The plain unit's code gives a cut position, and the shuffled unit must show
                // whatever its own UnitMap puts at that position.
                const int want = shuffled->UnitMap[code / 256][code % 256];
                ASSERT_EQ(shuffled->OutMap[x][y], want) << x << "," << y;
                moved += want != code;
            }
        EXPECT_GT(moved, 0);
    }
}

TEST(BuiltInKinds, SizeTestsKnowEachKindByItsOwnName) {
    struct Case {
        Factory make;
        int w, h, code;
    };
    // A 33-wide cut fails as odd for every kind that tests width parity, TRotateCompress with its
    // default Rotate refuses 32 x 31 as too small, and 257 is past the largest side TNone accepts.
    const Case cases[] = {
        {Make<TNone>, 31, 31, ecCutTooSmall},          {Make<TShikaku>, 31, 31, ecCutTooSmall},
        {Make<TTShikaku>, 33, 32, ecCutWidthOdd},      {Make<ThTShikaku>, 33, 32, ecCutWidthOdd},
        {Make<TSharp>, 33, 32, ecCutWidthOdd},         {MakeRotateCompress, 33, 32, ecCutWidthOdd},
        {Make<TRotateCompress>, 32, 31, ecCutTooSmall}, {Make<TNone>, 257, 40, ecCutTooLarge},
        {Make<TSankaku>, 33, 32, ecCutWidthOdd},       {Make<TSankaku2>, 33, 32, ecCutWidthOdd},
    };
    for (const Case& c : cases) {
        auto unit = c.make();
        SCOPED_TRACE(std::string(unit->ClassName()) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_FALSE(unit->Prepare({c.w, c.h}, false));
        EXPECT_EQ(unit->ErrorCode, c.code);
    }
}
