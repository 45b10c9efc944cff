#pragma once

#include <cstdint>

#include "core/Bitmap.h"

namespace ImageEffect {

/// The smaller of the two; A when they are equal.
inline std::int32_t Min(std::int32_t A, std::int32_t B) { return B < A ? B : A; }
/// The larger of the two; A when they are equal.
inline std::int32_t Max(std::int32_t A, std::int32_t B) { return B > A ? B : A; }

}  // namespace ImageEffect

/// Blurs one row of 24-bit pixels with the 3x3 weights
///     1 1 1
///     1 2 1
///     1 1 1
/// each channel's sum divided by 10, the remainder dropped. `up` and `down` are the
/// unblurred rows above and below; at the picture's top or bottom pass `row` itself in
/// their place. At the row's ends the outermost column stands in for the missing one.
/// `out` must not overlap any of the three inputs. Only ever needing three rows, it lets
/// a picture be blurred while it is decoded.
void BlurRow(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down, std::uint8_t* out,
             int width);

/// Blurs the whole picture in place with BlurRow; every sum reads the unblurred picture.
void BlurBitmap(Bitmap& bitmap);
