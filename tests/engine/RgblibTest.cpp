/*
 * Tests TRgb. Its setters clamp to a byte. The test also checks its luma and colour-difference
 * getters, the order of GetYCrCb's out-parameters, and how SetYCrCb stops part-way with
 * ERangeError.
 */
#include "Rgblib.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"

TEST(Rgb, SettersClampToAByte) {
    // INT32_MIN is included so that the low clamp is tested at the int's extreme.
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {128, 128}, {255, 255}, {300, 255}, {INT32_MIN, 0}};
    for (auto [given, stored] : cases) {
        SCOPED_TRACE(given);
        TRgb rgb;
        rgb.SetR(given);
        rgb.SetG(given);
        rgb.SetB(given);
        EXPECT_EQ(rgb.R, stored);
        EXPECT_EQ(rgb.G, stored);
        EXPECT_EQ(rgb.B, stored);
    }
}

TEST(Rgb, LumaAndColourDifferencesOfBlackWhiteAndAColour) {
    TRgb rgb;
    EXPECT_EQ(rgb.GetY(), 0);
    EXPECT_EQ(rgb.GetCb(), 0);
    EXPECT_EQ(rgb.GetCr(), 0);

    rgb.SetR(255);
    rgb.SetG(255);
    rgb.SetB(255);
    EXPECT_NEAR(rgb.GetY(), 1, 1e-15);
    // White's Cb is -0.001 rather than 0 because the blue weight does not cancel the others
    // exactly: -0.169 - 0.332 + 0.5 = -0.001.
    EXPECT_NEAR(rgb.GetCb(), -0.001, 1e-15);
    EXPECT_NEAR(rgb.GetCr(), 0, 1e-15);

    // Cr and Cb differ here, so the out-parameters' order shows.
    rgb.SetR(200);
    rgb.SetG(100);
    rgb.SetB(0);
    double Y, Cr, Cb;
    rgb.GetYCrCb(Y, Cr, Cb);
    EXPECT_EQ(Y, rgb.GetY());
    EXPECT_EQ(Cr, rgb.GetCr());
    EXPECT_EQ(Cb, rgb.GetCb());
    // With blue at 0, only the red and green terms are left in Cr and in Cb.
    EXPECT_NEAR(Cr, (200 * 0.5 - 100 * 0.419) / 255, 1e-15);
    EXPECT_NEAR(Cb, (200 * -0.169 - 100 * 0.332) / 255, 1e-15);
}

TEST(Rgb, ChannelThatCannotBeRoundedStopsTheRebuildThere) {
    TRgb rgb;
    rgb.SetB(7);
    // Red rebuilds to 128; green lies far below the 32-bit range, so green and blue stay.
    EXPECT_THROW(rgb.SetYCrCb(0.5, 0, 1e10), ERangeError);
    // Red, written before the throw, keeps its new value.
    EXPECT_EQ(rgb.R, 128);
    EXPECT_EQ(rgb.G, 0);
    EXPECT_EQ(rgb.B, 7);
}
