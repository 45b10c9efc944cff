#include "CutLoader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ImageEffect.h"

Bitmap LoadCut(Picture& picture, const Rect& cut, bool blur) {
    const int lastRow = picture.Height() - 1;
    const int lastColumn = picture.Width() - 1;
    // The blur of the piece reads one pixel beyond each of its edges, where there is one.
    const int margin = blur ? 1 : 0;
    const Rect held{std::max(cut.left - margin, 0), std::max(cut.top - margin, 0),
                    std::min(cut.right - 1 + margin, lastColumn) + 1, std::min(cut.bottom - 1 + margin, lastRow) + 1};

    Bitmap window(held.Width(), held.Height());
    const std::size_t heldBytes = window.RowBytes();
    picture.DecodeRows(held, [&](int y, const std::uint8_t* bgr) {
        std::memcpy(window.ScanLine(y - held.top), bgr + static_cast<std::size_t>(held.left) * 3, heldBytes);
    });

    Bitmap piece(cut.Width(), cut.Height());
    const std::size_t pieceOffset = static_cast<std::size_t>(cut.left - held.left) * 3;
    std::vector<std::uint8_t> blurred(blur ? heldBytes : 0);
    for (int y = cut.top; y < cut.bottom; ++y) {
        const std::uint8_t* row = window.ScanLine(y - held.top);
        if (blur) {
            // The held columns start at the picture's left edge or one column before the
            // piece, so the columns that the piece keeps see the same neighbours as in
            // the whole picture; the held rows likewise.
            const std::uint8_t* up = window.ScanLine(std::max(y - 1, 0) - held.top);
            const std::uint8_t* down = window.ScanLine(std::min(y + 1, lastRow) - held.top);
            BlurRow(up, row, down, blurred.data(), held.Width());
            row = blurred.data();
        }
        std::memcpy(piece.ScanLine(y - cut.top), row + pieceOffset, piece.RowBytes());
    }
    return piece;
}

void DecodeWithoutKeeping(Picture& picture) {
    picture.DecodeRows(Rect{}, [](int, const std::uint8_t*) {});
}
