/*
 * Builds the flower table in three passes over a W x W cut; Render tiles it.
 */
#include "UmuSharp.h"

#include <cmath>

// Example: W = 64 gives 45.25..., so R = 45.
std::int32_t TSharp::TableSide() const { return CheckedRound(std::sqrt(2.0L) * UnitWidth / 2); }

void TSharp::BuildMap() {
    const std::int32_t W = UnitWidth;
    const long double theta = std::acos(-1.0L) / 8;
    const long double t = std::tan(theta);
    const long double c = std::cos(theta);
    const long double s = std::sin(theta);
    const long double g = c * c - s * s;  // cos 45 degrees
    const long double e = c * 2 * s;      // sin 45 degrees
    const std::int32_t R = TableSide();
    BuildMapPrologue(W, W);
    OutMap.Prefault(R);
    // Each column x fills only rows 0..x; the reflection maps point (x, y) to (x cos45 + y sin45,
    // x sin45 - y cos45).
    for (std::int32_t x = 0; x < R; ++x) {
        const std::int32_t u = CheckedRound(x * t);  // the 22.5-degree ray in column x
        for (std::int32_t y = 0; y <= u; ++y) OutMap[x][y] = UnitMap[x][y];
        // Above the ray: the cut point mirrored about it.
        for (std::int32_t y = u + 1; y <= x; ++y)
            OutMap[x][y] = UnitMap[CheckedRound(x * g + y * e)][CheckedRound(x * e - y * g)];
    }
    // Must follow the first loop: it copies the filled cells below the diagonal into those above
    // it.
    for (std::int32_t x = 0; x < R; ++x)
        for (std::int32_t y = R - 1; y > x; --y) OutMap[x][y] = OutMap[y][x];
}

void TSharp::Render() {
    const std::int32_t R = TableSide();
    RenderTile({2 * R - 2, 2 * R - 2, R, R, 2 * R - 3, 2 * R - 2, 2 * R - 3});
}
