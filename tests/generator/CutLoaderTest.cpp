#include "CutLoader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "BmpWriter.h"
#include "ImageEffect.h"
#include "TempFolder.h"

namespace {

Bitmap Noise(int width, int height) {
    Bitmap picture(width, height);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < picture.RowBytes(); ++i) {
            state = state * 1103515245u + 12345u;
            picture.ScanLine(y)[i] = static_cast<std::uint8_t>(state >> 24);
        }
    return picture;
}

Bitmap Crop(const Bitmap& picture, const Rect& cut) {
    Bitmap piece(cut.Width(), cut.Height());
    piece.CopyRect(Rect{0, 0, cut.Width(), cut.Height()}, picture, cut);
    return piece;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), a.RowBytes()) != 0) return false;
    return true;
}

}  // namespace

// Keeping only the piece must give exactly what blurring the whole picture and then
// cutting gives, at the picture's edges and corners too.
TEST(CutLoader, PieceEqualsTheCutOfTheWholePicture) {
    struct Case {
        const char* name;
        int width, height;
        Rect cut;
    };
    const Case cases[] = {
        {"middle", 40, 30, {5, 7, 25, 20}},      {"top left corner", 40, 30, {0, 0, 10, 10}},
        {"bottom right corner", 40, 30, {30, 20, 40, 30}}, {"whole picture", 40, 30, {0, 0, 40, 30}},
        {"one row high", 17, 1, {3, 0, 9, 1}},   {"one column wide", 1, 9, {0, 2, 1, 8}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap picture = Noise(c.width, c.height);
        SaveBitmapFile(picture, folder / "p.bmp");
        for (bool blur : {false, true}) {
            Bitmap whole = picture;
            if (blur) BlurBitmap(whole);
            auto loaded = LoadPicture(folder / "p.bmp");
            EXPECT_TRUE(SamePixels(LoadCut(*loaded, c.cut, blur), Crop(whole, c.cut))) << "blur " << blur;
        }
    }
}
