#pragma once

#include <cstdint>

#include "core/Bitmap.h"

// A cut whose every pixel tells where it came from, so a tile can be read back as the
// source codes it shows.

/// A w x h cut whose pixel at table (x, y), y counted from the bottom row, is blue x,
/// green y and red x ^ y.
inline Bitmap CodedCut(int w, int h) {
    Bitmap cut(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = cut.ScanLine(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(x);
            row[3 * x + 1] = static_cast<std::uint8_t>(y);
            row[3 * x + 2] = static_cast<std::uint8_t>(x ^ y);
        }
    }
    return cut;
}

/// The source code x * 256 + y that pixel (column, row) of a tile made from a CodedCut
/// shows; -1 when its colour is not that of a coded pixel.
inline std::int32_t ShownCode(const Bitmap& tile, int column, int row) {
    const std::uint8_t* p = tile.ScanLine(row) + 3 * column;
    if (p[2] != (p[0] ^ p[1])) return -1;
    return p[0] * 256 + p[1];
}

inline std::int32_t Code(int x, int y) { return x * 256 + y; }
