/*
 * Turns the base size and aspect step into the cut's width and height, rounding and clamping each
 * side to 32 bits.
 */
#include "CutSize.h"

#include <cmath>
#include <limits>

namespace {

std::int32_t RoundSide(std::int32_t BaseSize, double Scale) {
    // In the default rounding mode, halves go to the even neighbour.
    const long double side = std::nearbyint(static_cast<long double>(BaseSize) * Scale);
    if (side > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (side < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(side);
}

}  // namespace

TPoint CutSize(TUnitType UnitKind, std::int32_t BaseSize, std::int32_t XY) {
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    // Example: XY = 2, BaseSize = 256 gives ScaleX 0.64 and a 164 x 256 cut; XY = 6 makes the
    // factor negative.
    if ((UnitKind == utShikaku || UnitKind == utNone) && XY != 0) {
        // The factor is formed in extended precision and kept as a double.
        const long double shrink = std::abs(static_cast<long double>(XY)) * 0.18L;
        if (XY > 0)
            ScaleX = static_cast<double>(1.0L - shrink);
        else
            ScaleY = static_cast<double>(1.0L - shrink);
    }
    return TPoint{RoundSide(BaseSize, ScaleX), RoundSide(BaseSize, ScaleY)};
}
