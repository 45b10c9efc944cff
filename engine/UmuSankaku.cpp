#include "UmuSankaku.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The geometry is fixed to the last bit: every intermediate value is extended (80-bit);
// a value kept in a double is rounded to a double where it is stored.
static_assert(std::numeric_limits<long double>::digits == 64, "the geometry needs 80-bit extended reals");

namespace {

using Extended = long double;

const Extended s = std::sqrt(3.0L);

/// The exact height of the triangle of side a.
Extended TriangleHeight(std::int32_t a) { return s / 2 * a; }

/// The last row walked in cut column i: the first row above the triangle's slanted edge.
std::int32_t TopRow(std::int32_t a, std::int32_t i) {
    return static_cast<std::int32_t>(CheckedTrunc(s * std::min(i, a - i))) + 1;
}

}  // namespace

// Widths reaching here are even and in 32..256 (Prepare tests them first), so no integer
// below can overflow; every table index is still checked.
void TSankaku::BuildMap() {
    const std::int32_t a = UnitWidth;
    const std::int32_t c = a / 2;
    const double d = TriangleHeight(a);
    const std::int32_t h = CheckedRound(d);

    // Row h repeats row h-1 and column a repeats column a-1, so sample points that round
    // one row above the triangle's top or one column right of the cut still name a pixel
    // of it. The rows above h are the cut's own, so a shuffle only ever moves real cut
    // pixels into the triangle.
    const std::int32_t top = std::max(h, UnitHeight - 1);
    UnitMap.Prefault(a + 1);
    OutMap.Prefault(3 * a);
    for (std::int32_t x = 0; x < a; ++x)
        for (std::int32_t y = 0; y <= top; ++y) UnitMap[x][y] = x * 256 + (y == h ? h - 1 : y);
    for (std::int32_t y = 0; y <= a; ++y) UnitMap[a][y] = (a - 1) * 256 + y;
    // Column a lies outside the shuffled area and keeps column a-1 unshuffled.
    if (ShuffleOn) ShuffleMap();

    // The base triangle moved c columns right, and the same turned upside down at 2a.
    for (std::int32_t i = 0; i < a; ++i)
        for (std::int32_t j = 0, last = TopRow(a, i); j <= last; ++j) {
            const std::int32_t v = UnitMap[i][j];
            OutMap[c + i][j] = v;
            if (h - j >= 0) OutMap[2 * a + i][h - j] = v;
        }

    // Mirror image across the left side; the second target is its upside-down copy 3c
    // columns further right.
    for (std::int32_t k = 0; k < a; ++k)
        for (std::int32_t m = 0, last = TopRow(a, k); m <= last; ++m) {
            const double Xh = ((a - k) - s * m) / 2;
            const double Yh = (s * (a - k) + m) / 2;
            const double X = a / 2.0L + Xh;
            const double Y = Extended{d} - Yh;
            const std::int32_t row = CheckedRound(Y);
            if (row < 0 || h - m < 0) continue;
            const std::int32_t v = UnitMap[CheckedRound(X)][row];
            OutMap[k][h - m] = v;
            OutMap[a + c + k][m] = v;
        }

    // Mirror image across the right side; its upside-down copy wraps around the strip's
    // right end, so the strip continues when laid side by side. It overwrites the shared
    // slanted edges last.
    for (std::int32_t l = 0; l < a; ++l)
        for (std::int32_t m = 0, last = TopRow(a, l); m <= last; ++m) {
            const double Xh = (s * m - l) / 2;
            const double Yh = (s * l + m) / 2;
            const double X = a / 2.0L + Xh;
            const double Y = Extended{d} - Yh;
            const std::int32_t row = CheckedRound(Y);
            if (row < 0 || h - m < 0) continue;
            const std::int32_t v = UnitMap[CheckedRound(X)][row];
            OutMap[a + l][h - m] = v;
            OutMap[l < c ? 2 * a + c + l : l - c][m] = v;
        }
}

// The strip, 3a x h, drawn on top and mirrored row by row below; its two ends already
// continue each other, so no column is mirrored.
void TSankaku::Render() {
    const std::int32_t a = UnitWidth;
    const std::int32_t h = CheckedRound(TriangleHeight(a));
    RenderTile({3 * a, 2 * h - 2, 3 * a, h, 0, 0, h});
}
