/*
 * The cut is the table; the tile keeps the cut's size.
 */
#include "UmuNone.h"

void TNone::BuildMap() { BuildMapOfTheCut(); }

void TNone::Render() {
    const std::int32_t W = UnitWidth;
    const std::int32_t H = UnitHeight;
    RenderTile({W, H, W, H, 0, H, 0});
}
