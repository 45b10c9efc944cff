/*
 * Tests the shared rules of the TMakeUnit base class through TFakeUnit, which accepts any class
 * name and uses the cut's own table. Covered are Prepare's size checks and error codes, the swaps
 * that ShuffleMap draws, Execute refusing a cut of the wrong size, the mirrored tile that
 * RenderTile builds, and the render failing on a bad table code or pixel value. Gradient gives
 * each pixel a colour made from its coordinates, so tile pixels can be traced back to their
 * source.
 */
#include "UMakeUnit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Random.h"

namespace {

// A transform whose basic table is the cut itself, mirrored like the square kinds,
// under any class name, so the base's rules can be tested apart from real geometry.
class TFakeUnit : public TMakeUnit {
public:
    // The name is stored so that ClassName can hand out a pointer into it for the unit's lifetime.
    explicit TFakeUnit(std::string name) : name_(std::move(name)) {}
    const char* ClassName() const override { return name_.c_str(); }
    // BuildMapPrologue runs first with the unit size. Then OutMap copies UnitMap cell for cell
    // over the cut's W x H area.
    void BuildMap() override {
        BuildMapPrologue(UnitWidth, UnitHeight);
        for (int x = 0; x < UnitWidth; ++x)
            for (int y = 0; y < UnitHeight; ++y) OutMap[x][y] = UnitMap[x][y];
    }
    void Render() override {
        // The first two arguments give the tile size, 2 * UnitWidth - 2 by 2 * UnitHeight - 2. A
        // 40 x 34 cut therefore gives the 78 x 66 tile checked below.
        RenderTile({2 * UnitWidth - 2, 2 * UnitHeight - 2, UnitWidth, UnitHeight, UnitWidth - 1, UnitHeight,
                    UnitHeight - 1});
    }
    using TMakeUnit::ShuffleMap;

private:
    std::string name_;
};

// Channels are x, y and x ^ y cast to a byte. For the cuts used here, all under 256, no two pixels
// share a colour.
Bitmap Gradient(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            b.ScanLine(y)[3 * x] = static_cast<std::uint8_t>(x);
            b.ScanLine(y)[3 * x + 1] = static_cast<std::uint8_t>(y);
            b.ScanLine(y)[3 * x + 2] = static_cast<std::uint8_t>(x ^ y);
        }
    return b;
}

}  // namespace

// The checks run in order: parity of the width (code 4), a side above 256 (code 1), a side below
// 32 (code 2). So 257 x 32 reports parity, not size. Only the width's parity counts, as 32 x 33
// passes. TNone and TShikaku pass 33 x 40, 3 x 32 and 32 x 3, yet 31 x 31 still fails.
TEST(MakeUnit, SizeTestsInOrderParityTooLargeTooSmall) {
    struct Case {
        const char* cls;
        int w, h;
        bool ok;
        int code;
    };
    const Case cases[] = {
        {"TTShikaku", 32, 32, true, 0},    {"TTShikaku", 256, 256, true, 0}, {"TTShikaku", 32, 33, true, 0},
        {"TTShikaku", 33, 32, false, 4},   {"TTShikaku", 257, 32, false, 4}, {"TTShikaku", 31, 40, false, 4},
        {"TTShikaku", 258, 32, false, 1},  {"TTShikaku", 32, 257, false, 1}, {"TTShikaku", 32, 31, false, 2},
        {"TTShikaku", 30, 256, false, 2},  {"TTShikaku", 0, 40, false, 2},   {"TNone", 33, 40, true, 0},
        {"TNone", 3, 32, true, 0},         {"TShikaku", 32, 3, true, 0},     {"TShikaku", 31, 31, false, 2},
        {"TNone", 257, 40, false, 1},      {"TShikaku", 40, 300, false, 1},
        // Only the exact names are exempt.
        {"TNoneX", 33, 40, false, 4},      {"tshikaku", 32, 3, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        auto unit = std::make_unique<TFakeUnit>(c.cls);
        // Even a failing Prepare stores the size and the shuffle flag and leaves ErrorText empty.
        EXPECT_EQ(unit->Prepare({c.w, c.h}, true), c.ok);
        EXPECT_EQ(unit->ErrorCode, c.code);
        EXPECT_TRUE(unit->ErrorText.empty());
        EXPECT_EQ(unit->UnitWidth, c.w);
        EXPECT_EQ(unit->UnitHeight, c.h);
        EXPECT_TRUE(unit->ShuffleOn);
    }
}

TEST(MakeUnit, ShuffleMapMakesWHPlusOneSwapsInsideTheCutOnly) {
    auto unit = std::make_unique<TFakeUnit>("TShikaku");
    unit->UnitWidth = 33;
    unit->UnitHeight = 40;
    // The whole 257 x 257 table gets distinct values, so any write outside the 33 x 40 cut would
    // show.
    for (int x = 0; x < 257; ++x)
        for (int y = 0; y < 257; ++y) unit->UnitMap[x][y] = x * 256 + y;
    SeedRandomForTests(7);
    unit->ShuffleMap();

    // Replay the same draws: X1, X2, Y1, Y2 per swap, W*H + 1 swaps.
    std::vector<std::int32_t> expected(33 * 40);
    for (int x = 0; x < 33; ++x)
        for (int y = 0; y < 40; ++y) expected[x * 40 + y] = x * 256 + y;
    // The replay calls Randomize and then draws in ShuffleMap's order. The test therefore holds
    // only if ShuffleMap's draws start from the same point after seed 7.
    Randomize();
    for (int i = 0; i < 33 * 40 + 1; ++i) {
        const int x1 = Random(33), x2 = Random(33), y1 = Random(40), y2 = Random(40);
        std::swap(expected[x1 * 40 + y1], expected[x2 * 40 + y2]);
    }
    for (int x = 0; x < 257; ++x)
        for (int y = 0; y < 257; ++y) {
            // Cells outside the cut must keep their fill.
            const int want = (x < 33 && y < 40) ? expected[x * 40 + y] : x * 256 + y;
            ASSERT_EQ(unit->UnitMap[x][y], want) << x << "," << y;
        }
}

TEST(MakeUnit, ExecuteRefusesACutOfTheWrongSizeAndKeepsItsState) {
    // One case is a pixel too narrow, the other a pixel too short.
    for (auto [w, h] : {std::pair{31, 32}, std::pair{32, 31}}) {
        auto unit = std::make_unique<TFakeUnit>("TFake");
        ASSERT_TRUE(unit->Prepare({32, 32}, false));
        EXPECT_FALSE(unit->Execute(Gradient(w, h)));
        EXPECT_EQ(unit->ErrorCode, ecCutSizeMismatch);
        // A refused cut leaves both bitmaps empty and the pixel array still zero.
        EXPECT_EQ(unit->SourceBitmap.Width(), 0);
        EXPECT_EQ(unit->ResultBitmap.Width(), 0);
        EXPECT_EQ(unit->Pixels[1][1][0], 0);
    }
}

TEST(MakeUnit, IdentityTableReproducesTheCutAndMirrorsItSymmetrically) {
    auto unit = std::make_unique<TFakeUnit>("TFake");
    ASSERT_TRUE(unit->Prepare({40, 34}, false));
    const Bitmap cut = Gradient(40, 34);
    ASSERT_TRUE(unit->Execute(cut));
    EXPECT_EQ(unit->ErrorCode, 0);
    const Bitmap& tile = unit->ResultBitmap;
    // 2 * 40 - 2 = 78 and 2 * 34 - 2 = 66.
    ASSERT_EQ(tile.Width(), 78);
    ASSERT_EQ(tile.Height(), 66);
    auto px = [&](int x, int y) { return std::vector<int>(tile.ScanLine(y) + 3 * x, tile.ScanLine(y) + 3 * x + 3); };
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(px(x, y), std::vector<int>(cut.ScanLine(y) + 3 * x, cut.ScanLine(y) + 3 * x + 3));
    for (int y = 0; y < 66; ++y)
        for (int i = 1; i <= 38; ++i) ASSERT_EQ(px(78 - i, y), px(i, y));
    for (int j = 1; j <= 32; ++j)
        for (int x = 0; x < 78; ++x) ASSERT_EQ(px(x, 66 - j), px(x, j));
}

TEST(MakeUnit, BadCodesAndPixelValuesFailTheRenderWithoutACode) {
    struct Case {
        const char* name;
        std::int32_t code, pixel;
    };
    for (const Case& c : {Case{"code -1", -1, 0}, Case{"code 65536", 65536, 0}, Case{"pixel 256", 0, 256}}) {
        SCOPED_TRACE(c.name);
        class TBad : public TFakeUnit {
        public:
            TBad(std::int32_t code, std::int32_t pixel) : TFakeUnit("TFake"), code_(code), pixel_(pixel) {}
            // The base loading runs first; then one pixel channel and table cell (3, 3) are
            // overwritten with the case's values.
            void LoadPixels() override {
                TMakeUnit::LoadPixels();
                Pixels[0][0][1] = pixel_;
                OutMap[3][3] = code_;
            }

        private:
            std::int32_t code_, pixel_;
        };
        auto unit = std::make_unique<TBad>(c.code, c.pixel);
        ASSERT_TRUE(unit->Prepare({32, 32}, false));
        // Cell (0, 0) is pointed at code 0, the pixel whose green channel TBad may set to 256.
        unit->OutMap[0][0] = 0;
        EXPECT_FALSE(unit->Execute(Gradient(32, 32)));
        // The failure returns false but sets no error code.
        EXPECT_EQ(unit->ErrorCode, 0);
        // The tile is sized, and none of the table is drawn into it before the bad cell.
        const Bitmap& tile = unit->ResultBitmap;
        // 2 * 32 - 2 = 62.
        ASSERT_EQ(tile.Width(), 62);
        ASSERT_EQ(tile.Height(), 62);
        for (int y = 0; y < tile.Height(); ++y)
            for (std::size_t i = 0; i < tile.RowBytes(); ++i) ASSERT_EQ(tile.ScanLine(y)[i], 0) << y << ", " << i;
    }
}
