#pragma once

#include <cstdint>
#include <string>

#include "ZeroedTable.h"
#include "core/Bitmap.h"
#include "core/Checked.h"
#include "core/ErrorCodes.h"

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

/// Base of every pattern transform. Prepare needs only the cut's size and builds the
/// tables; Execute loads the cut and renders the tile into ResultBitmap.
///
/// Tables count x from the left and y from the BOTTOM row of the cut. A source code
/// x * 256 + y names cut pixel (x, y).
class TMakeUnit {
public:
    using PixelValue = CheckedArray<std::int32_t, 4>;
    using PixelTable = CheckedArray<CheckedArray<PixelValue, 256>, 256>;
    using UnitTable = CheckedArray<CheckedArray<std::int32_t, 257>, 257>;
    using OutTable = CheckedArray<CheckedArray<std::int32_t, 256>, 768>;

    TMakeUnit() = default;
    TMakeUnit(const TMakeUnit&) = delete;
    TMakeUnit& operator=(const TMakeUnit&) = delete;
    virtual ~TMakeUnit() = default;

    /// Stores the size and shuffle flag, tests the size and builds the tables.
    /// False when anything failed; no exception leaves it.
    bool Prepare(TPoint Size, bool Shuffle);
    /// Loads the cut and renders the tile. False when anything failed; no exception leaves it.
    bool Execute(const Bitmap& Source);

    /// The object's own class name; the size tests exempt "TNone" and "TShikaku".
    virtual const char* ClassName() const = 0;

    std::int32_t ErrorCode = 0;
    std::string ErrorText;
    Bitmap ResultBitmap;
    Bitmap SourceBitmap;
    ZeroedTable<PixelTable> Pixels;
    std::int32_t UnitWidth = 0;
    std::int32_t UnitHeight = 0;
    ZeroedTable<UnitTable> UnitMap;
    ZeroedTable<OutTable> OutMap;
    bool ShuffleOn = false;

protected:
    virtual void LoadPixels();
    void SetSource(const Bitmap& Graphic);
    virtual void BuildMap() = 0;
    virtual void Render() = 0;
    void ShuffleMap();
    void CheckSize();

    /// UnitMap[x][y] := x * 256 + y over width x height, x outer; then ShuffleMap when on.
    void BuildMapPrologue(std::int32_t width, std::int32_t height);
    /// The prologue over the whole cut, then the basic table W x H is UnitMap itself: the
    /// cut, or its pixels permuted when shuffled.
    void BuildMapOfTheCut();

    /// The common render steps: sizes ResultBitmap to tileWidth x tileHeight, draws the
    /// basic table OutMap[0..TW-1][0..TH-1] into its top-left corner, then mirrors NC
    /// columns (rows 0..CB-1) and NR rows by single-column and single-row copies.
    struct RenderPlan {
        std::int32_t tileWidth, tileHeight, TW, TH, NC, CB, NR;
    };
    void RenderTile(const RenderPlan& plan);

private:
    bool ExemptFromParity() const;
    /// The cut pixel that basic table cell (x, y) names.
    const PixelValue& TablePixel(std::int32_t x, std::int32_t y) const;
    /// Raises at the first cell of the TW x TH basic table that names no pixel or holds
    /// no byte, before any of the table is drawn into the tile.
    void CheckBasicTable(std::int32_t TW, std::int32_t TH) const;
    /// Draws the checked basic table into ResultBitmap's top-left corner, table row 0 in
    /// pixel row TH-1, clipped to the tile.
    void DrawBasicTable(std::int32_t TW, std::int32_t TH);
};
