/*
 * The table is the cut itself; only Render adds the mirrored copies.
 */
#include "UmuShikaku.h"

void TShikaku::BuildMap() { BuildMapOfTheCut(); }

void TShikaku::Render() {
    const std::int32_t W = UnitWidth;
    const std::int32_t H = UnitHeight;
    RenderTile({2 * W - 2, 2 * H - 2, W, H, W - 1, H, H - 1});
}
