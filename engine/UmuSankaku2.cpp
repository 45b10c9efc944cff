/*
 * After the usual load, each row's right half takes its left half mirrored, first three channels
 * per pixel.
 */
#include "UmuSankaku2.h"

void TSankaku2::LoadPixels() {
    TSankaku::LoadPixels();
    for (std::int32_t y = 0; y < UnitHeight; ++y)
        for (std::int32_t x = UnitWidth / 2; x < UnitWidth; ++x) {
            auto& pixel = Pixels[x][y];
            const auto& mirror = Pixels[UnitWidth - 1 - x][y];
            for (int c = 0; c < 3; ++c) pixel[c] = mirror[c];
        }
}
