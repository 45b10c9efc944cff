#pragma once

#include <cstdint>

#include "UCommon.h"
#include "UMakeUnit.h"

/// The size of the piece cut from the picture: BaseSize square, except that the
/// rectangle kinds (utShikaku, utNone) shrink the width (XY > 0) or the height (XY < 0)
/// by 0.18 of BaseSize per step. A side beyond the 32-bit range comes back as the
/// nearest 32-bit value, which the size tests of the transform then refuse.
TPoint CutSize(TUnitType UnitKind, std::int32_t BaseSize, std::int32_t XY);
