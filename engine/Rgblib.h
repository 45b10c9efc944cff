#pragma once

#include <cstdint>

/// One colour as red, green and blue, convertible to and from luma Y and the colour
/// differences Cb and Cr (a channel value v counts as v / 255). The forward and inverse
/// coefficients are not exact inverses: a round trip can move a channel by one.
class TRgb {
public:
    /// Each setter clamps to 0..255.
    void SetR(std::int32_t Value);
    void SetG(std::int32_t Value);
    void SetB(std::int32_t Value);

    double GetY() const;
    double GetCb() const;
    double GetCr() const;
    /// Note the order of the out-parameters: Y, Cr, Cb.
    void GetYCrCb(double& Y, double& Cr, double& Cb) const;
    /// Sets R, then G, then B from the three values; a rounded channel outside the 32-bit
    /// range raises ERangeError and leaves that channel and the ones after it alone.
    void SetYCrCb(double Y, double Cr, double Cb);

    std::int32_t R = 0;
    std::int32_t G = 0;
    std::int32_t B = 0;
};
