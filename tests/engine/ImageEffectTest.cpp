/*
 * Tests BlurBitmap, which blurs an RGB Bitmap in place. The first test checks it against grey
 * pictures whose results were worked out by hand. The second checks it against PlainBlur, a direct
 * per-pixel formula, on random pictures of many shapes, including empty ones. Grey and
 * ExpectSamePixels build the inputs and compare the results.
 */
#include "ImageEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A grey picture from rows of values, one value for all three channels of a pixel.
Bitmap Grey(const std::vector<std::vector<int>>& rows) {
    // Width comes from the first row, so every row is expected to be as long as the first.
    Bitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            for (int c = 0; c < 3; ++c) b.ScanLine(y)[3 * x + c] = static_cast<std::uint8_t>(rows[y][x]);
    return b;
}

// The blur written out pixel by pixel with clamped neighbour indexes, from a full copy.
Bitmap PlainBlur(const Bitmap& source) {
    Bitmap out(source.Width(), source.Height());
    const int H = source.Height(), W = source.Width();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c) {
                // Reads channel c of the source, never the output, so every neighbour still holds
                // its unblurred value.
                auto at = [&](int row, int col) { return source.ScanLine(row)[3 * col + c]; };
                // Clamping makes an edge pixel stand in for its missing neighbours. At x = 0 the
                // left neighbour is the pixel itself, so with the centre's weight of two the pixel
                // counts three times in that row.
                const int up = std::max(y - 1, 0), down = std::min(y + 1, H - 1);
                const int left = std::max(x - 1, 0), right = std::min(x + 1, W - 1);
                // The eight neighbours plus the centre counted twice weigh 10, so a flat picture
                // keeps its value. Integer division truncates: a lone 255 on black gives 510 / 10
                // = 51 at the centre and 25 beside it.
                const int sum = at(up, left) + at(up, x) + at(up, right) + at(y, left) + 2 * at(y, x) +
                                at(y, right) + at(down, left) + at(down, x) + at(down, right);
                // The sum is at most 10 * 255 = 2550, so the quotient fits a byte.
                out.ScanLine(y)[3 * x + c] = static_cast<std::uint8_t>(sum / 10);
            }
    return out;
}

// Sizes are asserted first. Then only the 3 * Width colour bytes of each row are compared,
// stopping at the first differing byte with its row and offset.
void ExpectSamePixels(const Bitmap& actual, const Bitmap& expected) {
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    for (int y = 0; y < actual.Height(); ++y)
        for (int i = 0; i < 3 * actual.Width(); ++i)
            ASSERT_EQ(int{actual.ScanLine(y)[i]}, int{expected.ScanLine(y)[i]}) << "row " << y << " byte " << i;
}

}  // namespace

TEST(Blur, KnownPictures) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> before, after;
    };
    const Case cases[] = {
        {"one pixel keeps its value", {{200}}, {{200}}},
        {"one colour keeps its value", {{77, 77, 77}, {77, 77, 77}}, {{77, 77, 77}, {77, 77, 77}}},
        {"white centre on black", {{0, 0, 0}, {0, 255, 0}, {0, 0, 0}}, {{25, 25, 25}, {25, 51, 25}, {25, 25, 25}}},
        {"dark left half, light right half: edge pixels weigh themselves",
         {{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}},
         {{0, 76, 178, 255}, {0, 76, 178, 255}, {0, 76, 178, 255}}},
        {"one pixel wide column", {{255}, {0}}, {{178}, {76}}},
    };
    // Edge case, traced for row {0, 0, 255, 255} at x = 2: the three rows each sum to 255 + 2 *
    // 255 or similar, 510 + 765 + 510 = 1785, giving 178.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap picture = Grey(c.before);
        BlurBitmap(picture);
        ExpectSamePixels(picture, Grey(c.after));
    }
}

TEST(Blur, MatchesThePlainFormulaOnRandomPicturesOfAnyShape) {
    // A fixed seed makes the random pictures the same on every run.
    std::mt19937 random(20240611);
    // Includes one-pixel-thin pictures, where both clamps hit at once, and zero-sized ones, where
    // neither loop runs.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {2, 3}, {3, 2},
                                         {7, 5}, {64, 4}, {1023, 3}, {0, 4}, {4, 0}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Bitmap picture(w, h);
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < 3 * w; ++i) picture.ScanLine(y)[i] = static_cast<std::uint8_t>(random());
        // The expected picture is taken before BlurBitmap overwrites the same bitmap.
        const Bitmap expected = PlainBlur(picture);
        BlurBitmap(picture);
        ExpectSamePixels(picture, expected);
    }
}
