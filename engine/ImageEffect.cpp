#include "ImageEffect.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

void BlurRow(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down, std::uint8_t* __restrict out,
             int width) {
    if (width <= 0) return;
    // The three weights of one column at byte i; the centre's extra weight is added apart.
    auto column = [&](std::size_t i) -> std::uint16_t { return up[i] + row[i] + down[i]; };

    // Interior pixels: neighbours are three bytes away on either side, no clamping. Each
    // column's sum serves three pixels, so a stretch of them is summed once into `columns`.
    const std::size_t bytes = static_cast<std::size_t>(width) * 3;
    constexpr std::size_t kStretch = 1536;
    std::uint16_t columns[kStretch + 6];
    for (std::size_t start = 3; start + 3 < bytes; start += kStretch) {
        const std::size_t end = std::min(start + kStretch, bytes - 3);
        for (std::size_t i = start - 3; i < end + 3; ++i) columns[i - start + 3] = column(i);
        for (std::size_t i = start; i < end; ++i) {
            const std::size_t k = i - start;
            const std::uint16_t sum = columns[k] + columns[k + 3] + columns[k + 6] + row[i];
            out[i] = static_cast<std::uint8_t>(sum / 10);
        }
    }

    // The first and last pixel, whose missing neighbour is the pixel itself.
    for (const std::int32_t x : {0, width - 1}) {
        const std::size_t left = ImageEffect::Max(x - 1, 0), right = ImageEffect::Min(x + 1, width - 1);
        for (std::size_t c = 0; c < 3; ++c) {
            const std::size_t i = 3 * static_cast<std::size_t>(x) + c;
            const std::uint16_t sum = column(3 * left + c) + column(i) + column(3 * right + c) + row[i];
            out[i] = static_cast<std::uint8_t>(sum / 10);
        }
    }
}

void BlurBitmap(Bitmap& bitmap) {
    const std::int32_t H = bitmap.Height();
    const std::int32_t W = bitmap.Width();
    if (H == 0 || W == 0) return;

    // Row y is overwritten while its successor still needs it as `up`, so the unblurred
    // rows y-1 and y are kept aside; row y+1 is still unblurred in the picture itself.
    const std::size_t bytes = bitmap.RowBytes();
    std::vector<std::uint8_t> window(2 * bytes);
    std::uint8_t* previous = window.data();
    std::uint8_t* current = previous + bytes;
    for (std::int32_t y = 0; y < H; ++y) {
        std::uint8_t* target = bitmap.ScanLine(y);
        std::memcpy(current, target, bytes);
        const std::int32_t upRow = ImageEffect::Max(y - 1, 0);
        const std::int32_t downRow = ImageEffect::Min(y + 1, H - 1);
        const std::uint8_t* up = upRow == y ? current : previous;
        const std::uint8_t* down = downRow == y ? current : bitmap.ScanLine(downRow);
        BlurRow(up, current, down, target, W);
        std::swap(previous, current);
    }
}
