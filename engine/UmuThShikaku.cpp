#include "UmuThShikaku.h"

void ThTShikaku::BuildMap() {
    const std::int32_t W = UnitWidth;
    BuildMapPrologue(W, W);
    OutMap.Prefault(W);
    // The bottom quarter, then its mirror image about the diagonal (the left quarter);
    // both write the diagonal cells with the same code.
    for (std::int32_t y = 0; y <= W / 2; ++y)
        for (std::int32_t x = y; x <= W - 1 - y; ++x) OutMap[x][y] = UnitMap[x][y];
    for (std::int32_t x = 0; x <= W / 2; ++x)
        for (std::int32_t y = x; y <= W - 1 - x; ++y) OutMap[x][y] = UnitMap[y][x];
    // The upper-right half mirrors the table's own lower-left half about the anti-diagonal.
    for (std::int32_t y = 1; y < W; ++y)
        for (std::int32_t x = W - 1; x >= W - y; --x) OutMap[x][y] = OutMap[W - 1 - y][W - 1 - x];
}
