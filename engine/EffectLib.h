#pragma once

#include "Rgblib.h"
#include "core/Bitmap.h"

/// Changes the brightness of a whole picture: every pixel's luma moves toward white or
/// black by a fraction while its colour differences stay, so saturated colours keep part
/// of their colour even at the extremes.
class TImageEffect {
public:
    TImageEffect() = default;
    TImageEffect(const TImageEffect&) = delete;
    TImageEffect& operator=(const TImageEffect&) = delete;

    /// The result; it lives as long as this object, so copy it to keep it.
    const ::Bitmap& GetBitmap() const { return Bitmap; }
    /// Takes two independent copies of the picture: the result and the untouched source.
    void SetBitmap(const ::Bitmap& Value);
    /// Rebuilds the result from the source with the amount (-1..1; above 0 brightens,
    /// below darkens), so calls do not accumulate. 0 gives an exact copy. An amount
    /// outside -1..1, or not a number, raises EAbort and leaves the result as it was.
    void AdjustBrightness(double Value);

private:
    ::Bitmap Bitmap;
    ::Bitmap Source;
    TRgb Rgb;
};
