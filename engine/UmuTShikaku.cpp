/*
 * Builds the table in two passes from the cut; Render tiles it mirrored.
 */
#include "UmuTShikaku.h"

void TTShikaku::BuildMap() {
    const std::int32_t W = UnitWidth;
    BuildMapPrologue(W, W);
    OutMap.Prefault(W);
    for (std::int32_t y = 0; y < W; ++y)
        for (std::int32_t x = 0; x <= W - 1 - y; ++x) OutMap[x][y] = UnitMap[x][y];
    // Row 0 has no cell above the anti-diagonal; e.g. W = 64 sends (63, 1) to cut pixel (62, 0).
    for (std::int32_t y = 1; y < W; ++y)
        for (std::int32_t x = W - 1; x >= W - y; --x) OutMap[x][y] = UnitMap[W - 1 - y][W - 1 - x];
}

void TTShikaku::Render() {
    const std::int32_t W = UnitWidth;
    RenderTile({2 * W - 2, 2 * W - 2, W, W, W - 1, W, W - 1});
}
