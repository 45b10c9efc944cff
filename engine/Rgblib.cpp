/*
 * Converts a colour between 0..255 channels and luma and colour differences on a 0..1 scale,
 * computing in long double and narrowing to double. The static_assert stops the build where long
 * double lacks a 64-bit mantissa. Inverse results are scaled by 255, rounded through CheckedRound
 * and clamped by the setters.
 */
#include "Rgblib.h"

#include <limits>

#include "core/Checked.h"

static_assert(std::numeric_limits<long double>::digits == 64, "the colour arithmetic needs 80-bit extended reals");

namespace {

std::int32_t Clamp255(std::int32_t v) {
    if (v < 0) return 0;
    if (v > 255) return 255;
    return v;
}

}  // namespace

void TRgb::SetR(std::int32_t Value) { R = Clamp255(Value); }
void TRgb::SetG(std::int32_t Value) { G = Clamp255(Value); }
void TRgb::SetB(std::int32_t Value) { B = Clamp255(Value); }

// White gives 0.299 + 0.587 + 0.114 = 1.
double TRgb::GetY() const { return static_cast<double>(R * 0.299L / 255 + G * 0.587L / 255 + B * 0.114L / 255); }

double TRgb::GetCb() const {
    return static_cast<double>(R / 255.0L * -0.169L - G / 255.0L * 0.332L + B / 255.0L * 0.5L);
}

double TRgb::GetCr() const {
    return static_cast<double>(R / 255.0L * 0.5L - G / 255.0L * 0.419L - B / 255.0L * 0.081L);
}

void TRgb::GetYCrCb(double& Y, double& Cr, double& Cb) const {
    Y = GetY();
    Cr = GetCr();
    Cb = GetCb();
}

void TRgb::SetYCrCb(double Y, double Cr, double Cb) {
    const double r = Y + 1.4026L * Cr;
    const double g = Y - 0.7144L * Cr - 0.3444L * Cb;
    const double b = Y + 1.773L * Cb;
    SetR(CheckedRound(255.0L * r));
    SetG(CheckedRound(255.0L * g));
    SetB(CheckedRound(255.0L * b));
}
