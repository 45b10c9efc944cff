/*
 * Keeps an untouched source picture beside a working result and rebuilds the result from the
 * source pixel by pixel. Each blue, green, red pixel goes through TRgb to luma and colour
 * differences, only the luma is scaled, and the converted channels are written back.
 */
#include "EffectLib.h"

#include <cmath>
#include <utility>

#include "core/Exceptions.h"

void TImageEffect::SetBitmap(const ::Bitmap& Value) {
    // Both copies first: a failed second copy must not leave a result and a source of
    // different sizes, which a later AdjustBrightness would walk past.
    ::Bitmap result = Value;
    ::Bitmap source = Value;
    Bitmap = std::move(result);
    Source = std::move(source);
}

void TImageEffect::AdjustBrightness(double Value) {
    if (!(Value >= -1 && Value <= 1)) Abort();
    if (Value == 0) {
        Bitmap = Source;
        return;
    }
    const double A = std::fabs(Value);
    const int width = Source.Width();
    for (int y = 0; y < Source.Height(); ++y) {
        const std::uint8_t* s = Source.ScanLine(y);
        std::uint8_t* d = Bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            Rgb.SetB(s[3 * x]);
            Rgb.SetG(s[3 * x + 1]);
            Rgb.SetR(s[3 * x + 2]);
            double Y, Cr, Cb;
            Rgb.GetYCrCb(Y, Cr, Cb);
            // Brightening moves Y a fraction A toward 1, and darkening scales it by 1-A: with
            // Y=0.4 and A=0.5 these give 0.7 and 0.2.
            if (Value > 0)
                Y = static_cast<double>(Y + A * (1.0L - Y));
            else
                Y = static_cast<double>((1.0L - A) * Y);
            Rgb.SetYCrCb(Y, Cr, Cb);
            d[3 * x] = static_cast<std::uint8_t>(Rgb.B);
            d[3 * x + 1] = static_cast<std::uint8_t>(Rgb.G);
            d[3 * x + 2] = static_cast<std::uint8_t>(Rgb.R);
        }
    }
}
