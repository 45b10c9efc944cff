/*
 * Builds test inputs for the picture readers and turns their output into lists that can be
 * compared. MakeBmp lays out a BMP file from a BmpSpec: the file header, an info header of the
 * chosen size, the mask and palette tables, then the caller's pixel data, with every offset
 * computed from those pieces. PackRows makes that pixel data from a function of (x, y). Pixels and
 * StreamedPixels flatten a decoded Bitmap or a DecodeRows stream into BGR triples, top row first,
 * so one expected list can check both paths.
 */
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

void PutLittle(std::vector<std::uint8_t>& bytes, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> MakeBmp(const BmpSpec& spec) {
    std::vector<std::uint8_t> info;
    PutLittle(info, spec.infoSize, 4);
    // The 12-byte core header has 16-bit width and height and ends after the bit count, with no
    // compression or colour-count fields.
    if (spec.infoSize == 12) {
        PutLittle(info, static_cast<std::uint16_t>(spec.width), 2);
        PutLittle(info, static_cast<std::uint16_t>(spec.height), 2);
        PutLittle(info, 1, 2);
        PutLittle(info, spec.bitCount, 2);
    } else {
        PutLittle(info, static_cast<std::uint32_t>(spec.width), 4);
        PutLittle(info, static_cast<std::uint32_t>(spec.height), 4);
        PutLittle(info, 1, 2);
        PutLittle(info, spec.bitCount, 2);
        PutLittle(info, spec.compression, 4);
        // The image-size field is the pixel data's length, and the two fields after it hold the
        // same resolution value in every test file.
        PutLittle(info, spec.data.size(), 4);
        PutLittle(info, 2835, 4);
        PutLittle(info, 2835, 4);
        PutLittle(info, spec.colorsUsed, 4);
        PutLittle(info, 0, 4);
        if (spec.infoSize > 40) {
            // V4 and V5 headers hold the red, green and blue masks inside the header; any mask the
            // spec leaves out is written as 0.
            for (std::size_t i = 0; i < 3; ++i) PutLittle(info, i < spec.masks.size() ? spec.masks[i] : 0, 4);
            PutLittle(info, 0xFF000000, 4);  // alpha, which the reader ignores
            // The fields written so far end at byte 56, so the rest of a 108- or 124-byte header
            // is zero.
            info.resize(spec.infoSize, 0);
        }
    }
    std::vector<std::uint8_t> tables;
    // Only a 40-byte header is followed by the masks as a table of their own, ahead of the
    // palette.
    if (spec.infoSize == 40)
        for (std::uint32_t mask : spec.masks) PutLittle(tables, mask, 4);
    for (const Bgr& colour : spec.palette) {
        tables.insert(tables.end(), colour.begin(), colour.end());
        // Palette entries take four bytes with a zero fourth byte, except after the core header,
        // where they take three.
        if (spec.infoSize != 12) tables.push_back(0);
    }
    // For GoodBmp's 5 x 3 24-bit picture there are no tables, so the offset is 14 + 40 = 54, and
    // 48 bytes of rows make the size field 102.
    const std::size_t offset = 14 + info.size() + tables.size();
    std::vector<std::uint8_t> file = {'B', 'M'};
    PutLittle(file, offset + spec.data.size(), 4);
    PutLittle(file, 0, 4);
    PutLittle(file, offset, 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), tables.begin(), tables.end());
    file.insert(file.end(), spec.data.begin(), spec.data.end());
    return file;
}

std::vector<std::uint8_t> PackRows(int width, int height, int bitCount, bool topDown,
                                   const std::function<std::uint32_t(int x, int y)>& value) {
    std::vector<std::uint8_t> data;
    for (int r = 0; r < height; ++r) {
        // Bottom-up storage emits picture row height - 1 first, so value is always called with y =
        // 0 meaning the top row.
        const int y = topDown ? r : height - 1 - r;
        std::vector<std::uint8_t> row;
        if (bitCount < 8) {
            row.assign((width * bitCount + 7) / 8, 0);
            for (int x = 0; x < width; ++x) {
                const int bit = x * bitCount;
                // Samples pack most significant first. At 4 bits, x = 1 starts at bit 4 and shifts
                // by 8 - 4 - 4 = 0, which puts it in the low nibble.
                row[bit / 8] |= static_cast<std::uint8_t>(value(x, y) << (8 - bitCount - bit % 8));
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = value(x, y);
                if (bitCount == 24) {
                    // A 0xRRGGBB value is stored as blue, green, red.
                    row.insert(row.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                           static_cast<std::uint8_t>(v >> 16)});
                } else {
                    PutLittle(row, v, bitCount / 8);
                }
            }
        }
        // A 5-pixel 24-bit row of 15 bytes pads to 16.
        row.resize((row.size() + 3) / 4 * 4, 0);
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

std::vector<Bgr> Pixels(const Bitmap& bitmap) {
    std::vector<Bgr> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
            pixels.push_back({p[0], p[1], p[2]});
        }
    return pixels;
}

std::vector<Bgr> StreamedPixels(Picture& picture) {
    std::vector<Bgr> pixels;
    int expected = 0;
    picture.DecodeRows([&](int row, const std::uint8_t* bgr) {
        // EXPECT rather than ASSERT keeps collecting after a row out of order, so the final count
        // and the pixel list are still checked.
        EXPECT_EQ(row, expected++);
        for (int x = 0; x < picture.Width(); ++x) pixels.push_back({bgr[3 * x], bgr[3 * x + 1], bgr[3 * x + 2]});
    });
    EXPECT_EQ(expected, picture.Height());
    return pixels;
}
