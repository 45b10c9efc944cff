/*
 * Tests the triangle transforms TSankaku and TSankaku2 on square cuts. The checks cover tile
 * sizes, hand-traced strip cells, the set of cut pixels that can reach the strip, the shuffle, and
 * the tile's mirrored lower half. The last test shows that TSankaku2 ignores the cut's right half.
 * Each table cell holds a pixel code, read here as column code / 256 and row code % 256, so a cell
 * names its source pixel.
 */
#include "UmuSankaku.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "CodedCut.h"
#include "UmuSankaku2.h"
#include "core/Random.h"

namespace {

// Copies all RowBytes bytes of a row, so padding is compared as well.
std::vector<std::uint8_t> Row(const Bitmap& b, int y) { return {b.ScanLine(y), b.ScanLine(y) + b.RowBytes()}; }

// Tiles of different sizes differ without a row being compared.
bool SameTile(const Bitmap& p, const Bitmap& q) {
    if (p.Width() != q.Width() || p.Height() != q.Height()) return false;
    for (int y = 0; y < p.Height(); ++y)
        if (Row(p, y) != Row(q, y)) return false;
    return true;
}

// Prepares without shuffling and renders the cut. Failures are non-fatal, so the tile is still
// returned for comparison.
template <typename T>
Bitmap TileOf(const Bitmap& cut) {
    auto unit = std::make_unique<T>();
    EXPECT_TRUE(unit->Prepare({cut.Width(), cut.Height()}, false));
    EXPECT_TRUE(unit->Execute(cut));
    return unit->ResultBitmap;
}

}  // namespace

TEST(Sankaku, EveryCutSizeRendersATileOfThreeSidesByTwiceTheTriangleLessTwo) {
    struct Case {
        int a, w, h;
    };
    // The width is three sides; the height is twice the triangle height less two. For a = 32 the
    // triangle is 28 rows high, and 2 * 28 - 2 = 54.
    for (const Case& c : {Case{32, 96, 54}, Case{36, 108, 60}, Case{64, 192, 108}, Case{256, 768, 442}}) {
        SCOPED_TRACE(c.a);
        const Bitmap tile = TileOf<TSankaku>(CodedCut(c.a, c.a));
        EXPECT_EQ(tile.Width(), c.w);
        EXPECT_EQ(tile.Height(), c.h);
    }
    // No width that the size tests let through reaches outside a table, shuffled or not.
    for (int a = 32; a <= 256; a += 2) {
        auto unit = std::make_unique<TSankaku2>();
        ASSERT_TRUE(unit->Prepare({a, a}, a % 4 == 0)) << a;
        ASSERT_TRUE(unit->Execute(CodedCut(a, a))) << a;
    }
}

TEST(Sankaku, StripCellsShowTheMirroredCutPixels) {
    struct Case {
        int a, x, y, sx, sy;
        const char* why;
    };
    // Strip cells span x from 0 to 3a - 1 and y from 0 to the triangle height less one. Where a
    // computed source column falls on .5, it rounds to the even column.
    const Case cases[] = {
        {32, 16, 0, 0, 0, "base copy"},
        {32, 32, 0, 16, 0, "base copy"},
        {32, 47, 0, 31, 0, "base copy"},
        {32, 48, 0, 31, 0, "duplicate column"},
        {32, 49, 0, 31, 1, "duplicate column"},
        {32, 51, 0, 30, 3, "X = 30.5 rounds to even"},
        {32, 64, 0, 24, 14, "upside-down copy"},
        {32, 80, 0, 16, 27, "duplicate row"},
        {32, 83, 0, 14, 25, "X = 14.5 rounds to even"},
        {32, 0, 0, 8, 14, "wrapped right-side mirror"},
        {32, 95, 0, 8, 15, "right end"},
        {32, 0, 27, 31, 0, "top row, left end"},
        {32, 32, 27, 17, 27, "base copy overwritten by the right-side mirror"},
        {32, 64, 27, 1, 0, "top row, upside-down copy"},
        {32, 95, 27, 31, 1, "top row, right end"},
        {256, 384, 0, 255, 0, "duplicate column"},
        {256, 387, 0, 254, 3, "tie"},
        {256, 640, 0, 128, 221, "duplicate row"},
        {256, 0, 0, 64, 111, "wrapped right-side mirror"},
    };
    for (int a : {32, 256}) {
        auto unit = std::make_unique<TSankaku>();
        ASSERT_TRUE(unit->Prepare({a, a}, false));
        for (const Case& c : cases) {
            // Each pass checks only the cases for its own side.
            if (c.a != a) continue;
            EXPECT_EQ(unit->OutMap[c.x][c.y], Code(c.sx, c.sy))
                << "a=" << a << " strip cell (" << c.x << "," << c.y << "): " << c.why;
        }
    }
}

TEST(Sankaku, OnlyCutPixelsNearTheTriangleReachTheTile) {
    struct Case {
        int a, h, reached;
    };
    // For a = 32 the strip has 96 x 28 cells, but only 491 distinct cut pixels appear in them.
    for (const Case& c : {Case{32, 28, 491}, Case{256, 222, 28801}}) {
        SCOPED_TRACE(c.a);
        auto unit = std::make_unique<TSankaku>();
        ASSERT_TRUE(unit->Prepare({c.a, c.a}, false));
        std::set<std::int32_t> reached;
        for (int x = 0; x < 3 * c.a; ++x)
            for (int y = 0; y < c.h; ++y) reached.insert(unit->OutMap[x][y]);
        EXPECT_EQ(static_cast<int>(reached.size()), c.reached);
        for (std::int32_t code : reached) {
            const int x = code / 256, y = code % 256;
            ASSERT_LE(y, c.h - 1) << x << "," << y;
            // Every reached pixel lies at most two rows above the triangle's sides. The long
            // double square root keeps the bound from wobbling at whole numbers.
            ASSERT_LT(y, std::sqrt(3.0L) * std::min(x, c.a - x) + 2) << x << "," << y;
        }
    }
}

TEST(Sankaku, ShuffleMovesOnlyCutPixelsAndLeavesTheDuplicateColumnAlone) {
    SeedRandomForTests(11);
    auto unit = std::make_unique<TSankaku>();
    ASSERT_TRUE(unit->Prepare({32, 32}, true));
    // Sample points right of the cut read column 31 unshuffled.
    EXPECT_EQ(unit->OutMap[48][0], Code(31, 0));
    EXPECT_EQ(unit->OutMap[49][0], Code(31, 1));
    for (int y = 0; y <= 32; ++y) ASSERT_EQ(unit->UnitMap[32][y], Code(31, y)) << y;

    // The shuffled cut holds each cut pixel once, except row 28 (h), which repeats row
    // 27, and so the rows above it never fill the triangle with copies of pixel (0, 0).
    std::vector<std::int32_t> shuffled, expected;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            shuffled.push_back(unit->UnitMap[x][y]);
            // Row 28 is expected to hold row 27's codes, as the comment above explains.
            expected.push_back(Code(x, y == 28 ? 27 : y));
        }
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shuffled, expected);
}

TEST(Sankaku, TileShowsTheStripUpsideDownMirroredBelowItsBaseLine) {
    const int a = 36, h = 31;
    auto unit = std::make_unique<TSankaku>();
    ASSERT_TRUE(unit->Prepare({a, a}, false));
    ASSERT_TRUE(unit->Execute(CodedCut(a, a)));
    const Bitmap& tile = unit->ResultBitmap;
    // For a = 36 the triangle is 31 rows high, so the tile is 60.
    ASSERT_EQ(tile.Height(), 2 * h - 2);
    // Pixel row h-1-y from the top is strip row y.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * a; ++x) ASSERT_EQ(ShownCode(tile, x, h - 1 - y), unit->OutMap[x][y]) << x << "," << y;
    // Rows 1 to h - 2 are reflected below the base line. The top strip row and row 0 of the tile
    // appear only once.
    for (int i = 1; i <= h - 2; ++i) ASSERT_EQ(Row(tile, 2 * h - 2 - i), Row(tile, i)) << i;
}

// Overwriting the cut's right half changes TSankaku's tile but not TSankaku2's.
TEST(Sankaku2, RightHalfOfTheCutNeverReachesTheTile) {
    const int a = 32;
    const Bitmap cut = CodedCut(a, a);
    Bitmap scribbled = cut;
    for (int y = 0; y < a; ++y)
        for (int x = a / 2; x < a; ++x)
            for (int c = 0; c < 3; ++c) scribbled.ScanLine(y)[3 * x + c] = static_cast<std::uint8_t>(255 - x - c);
    EXPECT_TRUE(SameTile(TileOf<TSankaku2>(cut), TileOf<TSankaku2>(scribbled)));
    EXPECT_FALSE(SameTile(TileOf<TSankaku>(cut), TileOf<TSankaku>(scribbled)));

    // This cut's right half mirrors its left. On it both transforms agree, and TSankaku2 on the
    // raw cut equals TSankaku on the mirrored cut.
    Bitmap symmetric = cut;
    for (int y = 0; y < a; ++y)
        for (int x = a / 2; x < a; ++x)
            std::copy_n(cut.ScanLine(y) + 3 * (a - 1 - x), 3, symmetric.ScanLine(y) + 3 * x);
    EXPECT_TRUE(SameTile(TileOf<TSankaku2>(symmetric), TileOf<TSankaku>(symmetric)));
    EXPECT_TRUE(SameTile(TileOf<TSankaku2>(cut), TileOf<TSankaku>(symmetric)));
}
