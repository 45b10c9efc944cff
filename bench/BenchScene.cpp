/*
 * Builds a deterministic synthetic picture as packed red, green, blue bytes, top row first, and
 * writes it through WriteJpeg at quality 90. Rows in the top two fifths get a vertical gradient.
 * The rest mix per-column and per-row wave tables that are computed once. A repeating grid of
 * discs overrides both, and a 32-bit linear congruential sequence adds grain before each channel
 * is clamped to 0..255.
 */
#include "BenchScene.h"

#include <cmath>
#include <cstdint>

#include "PictureCodecs.h"

std::vector<std::uint8_t> MakeSceneRgb(int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    std::vector<float> waveX(width), waveY(height);
    for (int x = 0; x < width; ++x) waveX[x] = std::sin(x * 0.013f) + 0.5f * std::sin(x * 0.11f);
    for (int y = 0; y < height; ++y) waveY[y] = std::cos(y * 0.017f) + 0.5f * std::sin(y * 0.07f);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        const bool sky = y < height * 2 / 5;
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top four bits give grain from -8 to 7, and all three channels of a pixel share
            // it.
            const int grain = static_cast<int>(noise >> 28) - 8;
            int b, g, r;
            if (sky) {
                b = 230 - y / 12;
                g = 180 - y / 16;
                r = 120 - y / 20;
            } else {
                const float t = waveX[x] * waveY[y];
                b = static_cast<int>(60 + 30 * t);
                g = static_cast<int>(110 + 50 * t + 20 * waveX[(x * 7) % width]);
                r = static_cast<int>(80 + 40 * waveY[(y * 5) % height]);
            }
            // Discs of radius 200 repeat every 900 columns and 700 rows, so x=450, y=350 is a disc
            // centre.
            const int dx = x % 900 - 450, dy = y % 700 - 350;
            if (dx * dx + dy * dy < 200 * 200) {
                b = 40;
                g = 60 + (x & 63);
                r = 200;
            }
            auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[3 * x] = clamp(r + grain);
            row[3 * x + 1] = clamp(g + grain);
            row[3 * x + 2] = clamp(b + grain);
        }
    }
    return rgb;
}

void WriteSceneJpeg(const std::string& path, int width, int height) {
    WriteJpeg(path, {.width = width, .height = height, .quality = 90}, MakeSceneRgb(width, height).data());
}
