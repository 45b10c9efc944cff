/*
 * Runs a pattern transform in two phases. Prepare records the cut size and shuffle flag, checks
 * the size and calls the subclass's BuildMap. Execute copies the cut, loads its pixels and calls
 * Render. Each phase turns any exception into false, keeping whatever ErrorCode was set before the
 * throw. Cut positions travel as codes x*256+y: UnitMap holds each position's code, OutMap holds
 * the code each output cell takes, and TablePixel decodes a code into Pixels.
 */
#include "UMakeUnit.h"

#include <algorithm>
#include <cstring>

#include "core/Random.h"

bool TMakeUnit::ExemptFromParity() const {
    const char* name = ClassName();
    return std::strcmp(name, "TNone") == 0 || std::strcmp(name, "TShikaku") == 0;
}

bool TMakeUnit::Prepare(TPoint Size, bool Shuffle) {
    try {
        ShuffleOn = Shuffle;
        UnitWidth = Size.X;
        UnitHeight = Size.Y;
        // Only the two exempt classes accept an odd width; a width of 31 in any other class stops
        // with ecCutWidthOdd before CheckSize runs.
        if (!ExemptFromParity() && Size.X % 2 != 0) {
            ErrorCode = ecCutWidthOdd;
            Abort();
        }
        CheckSize();
        BuildMap();
        return true;
    } catch (...) {
        return false;
    }
}

void TMakeUnit::CheckSize() {
    if (UnitWidth > 256 || UnitHeight > 256) {
        ErrorCode = ecCutTooLarge;
        Abort();
    }
    // Exempt classes fail only when both sides are below 32, and the others fail when either is:
    // 32 x 16 passes for TNone but not for the rest.
    const bool tooSmall = ExemptFromParity() ? (UnitWidth < 32 && UnitHeight < 32)
                                             : (UnitWidth < 32 || UnitHeight < 32);
    if (tooSmall) {
        ErrorCode = ecCutTooSmall;
        Abort();
    }
}

bool TMakeUnit::Execute(const Bitmap& Source) {
    try {
        SetSource(Source);
        Render();
        return true;
    } catch (...) {
        return false;
    }
}

void TMakeUnit::SetSource(const Bitmap& Graphic) {
    if (Graphic.Width() != UnitWidth || Graphic.Height() != UnitHeight) {
        ErrorCode = ecCutSizeMismatch;
        Abort();
    }
    SourceBitmap.SetSize(UnitWidth, UnitHeight);
    SourceBitmap.Draw(0, 0, Graphic);
    LoadPixels();
}

void TMakeUnit::LoadPixels() {
    Pixels.Prefault(UnitWidth);
    // Column by column, so that the table is written in the order it lies in memory.
    for (std::int32_t x = 0; x < UnitWidth; ++x)
        for (std::int32_t y = 0; y < UnitHeight; ++y) {
            const std::uint8_t* source = SourceBitmap.ScanLine(CheckedSub(CheckedSub(UnitHeight, 1), y)) + 3 * x;
            auto& pixel = Pixels[x][y];
            for (int c = 0; c < 3; ++c) pixel[c] = source[c];
        }
}

void TMakeUnit::ShuffleMap() {
    Randomize();
    const std::int32_t n = CheckedMul(UnitWidth, UnitHeight);
    // Makes n+1 swaps of two random cells, so UnitMap stays a permutation of the same codes. A
    // negative product ends the loop at once.
    for (std::int64_t i = 0; i <= std::int64_t{n} && n >= 0; ++i) {
        const std::int32_t x1 = Random(UnitWidth);
        const std::int32_t x2 = Random(UnitWidth);
        const std::int32_t y1 = Random(UnitHeight);
        const std::int32_t y2 = Random(UnitHeight);
        std::swap(UnitMap[x1][y1], UnitMap[x2][y2]);
    }
}

void TMakeUnit::BuildMapPrologue(std::int32_t width, std::int32_t height) {
    UnitMap.Prefault(width);
    for (std::int32_t x = 0; x < width; ++x)
        for (std::int32_t y = 0; y < height; ++y) UnitMap[x][y] = CheckedAdd(CheckedMul(x, 256), y);
    if (ShuffleOn) ShuffleMap();
}

void TMakeUnit::BuildMapOfTheCut() {
    const std::int32_t W = UnitWidth;
    const std::int32_t H = UnitHeight;
    BuildMapPrologue(W, H);
    OutMap.Prefault(W);
    for (std::int32_t x = 0; x < W; ++x)
        for (std::int32_t y = 0; y < H; ++y) OutMap[x][y] = UnitMap[x][y];
}

const TMakeUnit::PixelValue& TMakeUnit::TablePixel(std::int32_t x, std::int32_t y) const {
    const std::int32_t code = OutMap[x][y];
    // code/256 is the column and code%256 is the row counted from the bottom, so code 517 gives
    // Pixels[2][5].
    return Pixels[code / 256][code % 256];
}

void TMakeUnit::CheckBasicTable(std::int32_t TW, std::int32_t TH) const {
    if (TW < 0 || TH < 0) RaiseRangeError();
    for (std::int32_t x = 0; x < TW; ++x)
        for (std::int32_t y = 0; y < TH; ++y) {
            const auto& pixel = TablePixel(x, y);
            for (int c = 0; c < 3; ++c) CheckedByte(pixel[c]);
        }
}

void TMakeUnit::DrawBasicTable(std::int32_t TW, std::int32_t TH) {
    const std::int32_t width = std::min(TW, ResultBitmap.Width());
    // Column by column, so that OutMap is read in the order it lies in memory.
    for (std::int32_t x = 0; x < width; ++x)
        for (std::int32_t y = std::max(0, TH - ResultBitmap.Height()); y < TH; ++y) {
            std::uint8_t* at = ResultBitmap.ScanLine(TH - 1 - y) + 3 * x;
            const auto& pixel = TablePixel(x, y);
            for (int c = 0; c < 3; ++c) at[c] = static_cast<std::uint8_t>(pixel[c]);
        }
}

void TMakeUnit::RenderTile(const RenderPlan& plan) {
    ResultBitmap.SetSize(plan.tileWidth, plan.tileHeight);
    CheckBasicTable(plan.TW, plan.TH);
    DrawBasicTable(plan.TW, plan.TH);
    const std::int32_t width = ResultBitmap.Width();
    const std::int32_t height = ResultBitmap.Height();
    // Pairs column i with column width-i over rows 0..CB-1. For TDll with OutWidth 256, the width
    // is 510 and NC is 255, so the pairs run from 1 with 509 to 255 with itself.
    for (std::int32_t i = 1; i <= plan.NC; ++i)
        ResultBitmap.CopyRect(Rect{width - i, 0, width - i + 1, plan.CB}, ResultBitmap, Rect{i, 0, i + 1, plan.CB});
    // Rows follow the columns and span the full width, so the mirrored rows carry the mirrored
    // columns.
    for (std::int32_t i = 1; i <= plan.NR; ++i)
        ResultBitmap.CopyRect(Rect{0, height - i, width, height - i + 1}, ResultBitmap, Rect{0, i, width, i + 1});
}
