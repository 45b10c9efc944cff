/*
 * Tests TImageEffect's brightness change on single-row bitmaps: Row writes colours as blue, green,
 * red, and Colours reads them back as red, green, blue, row by row. The cases pin exact results
 * for amounts from -1 to 1, and an amount of 0 must return the source unchanged. Each call starts
 * from the source given to SetBitmap, and an amount outside that range aborts and leaves the
 * result alone.
 */
#include "EffectLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Exceptions.h"

namespace {

struct Colour {
    int r, g, b;
    // Lets expected and actual colour lists compare with EXPECT_EQ; the printer below shows them
    // in failure messages.
    bool operator==(const Colour&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Colour& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// One row of pixels; bitmaps hold blue, green, red.
Bitmap Row(const std::vector<Colour>& colours) {
    Bitmap b(static_cast<int>(colours.size()), 1);
    for (std::size_t x = 0; x < colours.size(); ++x) {
        b.ScanLine(0)[3 * x] = static_cast<std::uint8_t>(colours[x].b);
        b.ScanLine(0)[3 * x + 1] = static_cast<std::uint8_t>(colours[x].g);
        b.ScanLine(0)[3 * x + 2] = static_cast<std::uint8_t>(colours[x].r);
    }
    return b;
}

std::vector<Colour> Colours(const Bitmap& b) {
    std::vector<Colour> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const std::uint8_t* p = b.ScanLine(y) + 3 * x;
            out.push_back({p[2], p[1], p[0]});
        }
    return out;
}

constexpr Colour kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0};

}  // namespace

TEST(Brightness, MovesLumaAndKeepsColourDifferences) {
    struct Case {
        double amount;
        std::vector<Colour> before, after;
    };
    // At the full amounts, greys go all the way to white or black, while red keeps its difference
    // from the other channels: (255, 0, 0) becomes (255, 179, 179) at 1 and (179, 0, 0) at -1.
    const Case cases[] = {
        {0.25, {kBlack}, {{64, 64, 64}}},
        {-0.25, {kWhite, {128, 128, 128}}, {{191, 191, 191}, {96, 96, 96}}},
        // Arithmetic in double instead of extended precision gives (82, 83, 82) and (0, 0, 122).
        {0.25, {{25, 25, 25}}, {{83, 83, 82}}},
        {-0.25, {{0, 0, 125}}, {{0, 0, 121}}},
        {1, {kBlack, {77, 77, 77}, kRed}, {kWhite, kWhite, {255, 179, 179}}},
        {-1, {kWhite, {77, 77, 77}, kRed}, {kBlack, kBlack, {179, 0, 0}}},
        // Red would go below 0 and is clamped.
        {-0.2, {{10, 200, 30}}, {{0, 175, 5}}},
        // Even a tiny amount sends the pixel through the inexact round trip.
        {1e-9, {{150, 255, 15}}, {{150, 255, 14}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        TImageEffect effect;
        effect.SetBitmap(Row(c.before));
        effect.AdjustBrightness(c.amount);
        EXPECT_EQ(Colours(effect.GetBitmap()), c.after);
    }
}

TEST(Brightness, ZeroGivesAnExactCopy) {
    // This colour changes when it passes through the conversion, so a copy is told apart.
    const Bitmap given = Row({{150, 255, 15}, {1, 2, 3}});
    TImageEffect effect;
    effect.SetBitmap(given);
    effect.AdjustBrightness(0.25);
    // The zero call also starts from the source, so the earlier 0.25 leaves no trace.
    effect.AdjustBrightness(0);
    EXPECT_EQ(Colours(effect.GetBitmap()), Colours(given));
}

TEST(Brightness, CallsStartFromTheSourceAndABadAmountChangesNothing) {
    TImageEffect effect;
    effect.SetBitmap(Row({{128, 128, 128}}));
    effect.AdjustBrightness(0.25);
    effect.AdjustBrightness(-0.25);
    // The -0.25 call works on the original 128, not on the brightened result, so it matches the
    // grey case above: 128 gives 96.
    const std::vector<Colour> darkened{{96, 96, 96}};
    EXPECT_EQ(Colours(effect.GetBitmap()), darkened);

    // Amounts just past 1 or -1, NaN and negative infinity each throw EAbort and leave the last
    // result in place.
    for (double amount : {1.0000001, -1.0000001, std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(amount);
        EXPECT_THROW(effect.AdjustBrightness(amount), EAbort);
        EXPECT_EQ(Colours(effect.GetBitmap()), darkened);
    }
}
