#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PictureCodecs.h"
#include "core/Bitmap.h"
#include "pictures/Picture.h"

// Test pictures: BMP files put together field by field, and the pixels a picture holds.

using Bgr = std::array<std::uint8_t, 3>;

struct BmpSpec {
    std::uint32_t infoSize = 40;  // 12 (core), 40, 108 (V4) or 124 (V5)
    int width = 0;
    int height = 0;  // as stored: negative for top-down rows
    int bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> masks = {};  // red, green, blue: after a 40-byte header, or inside V4/V5
    std::vector<Bgr> palette = {};
    std::vector<std::uint8_t> data = {};  // the pixel data as stored
};

/// Appends the `count` low bytes of `value`, lowest first.
void PutLittle(std::vector<std::uint8_t>& bytes, std::uint64_t value, int count);

std::vector<std::uint8_t> MakeBmp(const BmpSpec& spec);

/// Stored rows of a width x height picture whose stored value at (x, y), y = 0 the top
/// row, is value(x, y): palette indexes, 16- or 32-bit pixels, or 0xRRGGBB for 24 bits.
/// Rows go bottom row first unless topDown, each padded to 4 bytes.
std::vector<std::uint8_t> PackRows(int width, int height, int bitCount, bool topDown,
                                   const std::function<std::uint32_t(int x, int y)>& value);


/// The pixels of `bitmap`, top row first.
std::vector<Bgr> Pixels(const Bitmap& bitmap);
/// The pixels that DecodeRows hands out, top row first; fails the test when the rows
/// come out of order.
std::vector<Bgr> StreamedPixels(Picture& picture);
