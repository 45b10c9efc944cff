#pragma once

#include <cstdint>

/// Error codes that the transforms and the plug-in check record; 0 means no error.
/// ShowErrorByCode shows codes 1 to 14 with their texts, the others with the number alone.
enum : std::int32_t {
    ecCutTooLarge = 1,
    ecCutTooSmall = 2,
    ecCutSizeMismatch = 3,
    ecCutWidthOdd = 4,
    ecSourceTooSmall = 5,
    ecBadTransMethod = 6,
    ecDllLoadFailed = 7,
    ecDllFunctionMissing = 8,
    ecOutWidthTooLarge = 9,
    ecOutHeightTooLarge = 10,
    ecSourceXOutside = 11,
    ecSourceYOutside = 12,
    ecDllNotUsable = 13,
    ecBadSymmetryType = 14,
    ecOutWidthTooSmall = 15,
    ecOutHeightTooSmall = 16,
    ecSourceXNegative = 17,
    ecSourceYNegative = 18,
};
