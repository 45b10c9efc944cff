#include "UmuRotateCompress.h"

#include <algorithm>
#include <cmath>

std::int32_t TRotateCompress::TableSide() const {
    const std::int32_t M = std::min(UnitWidth, UnitHeight);
    return CheckedInt32(CheckedTrunc(M / std::sqrt(2.0L)));
}

void TRotateCompress::BuildMap() {
    const std::int32_t W = UnitWidth;
    const std::int32_t H = UnitHeight;
    const std::int32_t N = TableSide();
    const std::int32_t h = N / 2;
    const std::int32_t cx = W / 2;
    const std::int32_t cy = H / 2;
    BuildMapPrologue(W, H);
    OutMap.Prefault(N);
    for (std::int32_t x = 0; x < N; ++x)
        for (std::int32_t y = 0; y < N; ++y) {
            const std::int32_t dx = x - h;
            const std::int32_t dy = y - h;
            // r, the angle and its multiple are kept as doubles, while the cosine, the sine
            // and their products with r stay extended: that decides which side of a whole
            // number the products fall on at some cells.
            const double r = std::sqrt(static_cast<long double>(dx * dx + dy * dy));
            const double theta = std::atan2(static_cast<long double>(dy), static_cast<long double>(dx));
            const double e = static_cast<long double>(Rotate) * theta;
            const long double er = e;
            std::int32_t sx = CheckedInt32(cx + CheckedTrunc(std::cos(er) * r));
            std::int32_t sy = CheckedInt32(cy + CheckedTrunc(std::sin(er) * r));
            sx = std::clamp(sx, 0, W - 1);
            sy = std::clamp(sy, 0, H - 1);
            OutMap[x][y] = UnitMap[sx][sy];
        }
}

void TRotateCompress::Render() {
    const std::int32_t N = TableSide();
    RenderTile({2 * N - 2, 2 * N - 2, N, N, 2 * N - 3, 2 * N - 2, 2 * N - 3});
}
