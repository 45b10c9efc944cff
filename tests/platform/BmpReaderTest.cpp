#include "pictures/BmpReader.h"

#include <gtest/gtest.h>

#include "PictureFixtures.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "pictures/OpenPicture.h"

namespace {

constexpr int kWidth = 5, kHeight = 3;  // odd width: every depth pads its rows

Bgr Entry(int i) {
    return {static_cast<std::uint8_t>(i * 16 + 5), static_cast<std::uint8_t>(250 - i * 13),
            static_cast<std::uint8_t>(i * 7 + 100)};
}
std::vector<Bgr> Palette(int count) {
    std::vector<Bgr> palette;
    for (int i = 0; i < count; ++i) palette.push_back(Entry(i));
    return palette;
}
std::uint8_t Scale(std::uint32_t value, std::uint32_t max) {
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

struct Variant {
    std::string name;
    BmpSpec spec;
    std::vector<Bgr> expected;  // top row first
};

// A picture of kWidth x kHeight stored as `bitCount` bits, and what each pixel must read as.
Variant Stored(std::string name, BmpSpec spec, const std::function<std::uint32_t(int, int)>& value,
               const std::function<Bgr(std::uint32_t)>& colour) {
    spec.width = kWidth;
    if (spec.height == 0) spec.height = kHeight;
    spec.data = PackRows(kWidth, kHeight, spec.bitCount, spec.height < 0, value);
    std::vector<Bgr> expected;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) expected.push_back(colour(value(x, y)));
    return {std::move(name), std::move(spec), std::move(expected)};
}

std::vector<Variant> Variants() {
    const auto index = [](int modulo) {
        return [modulo](int x, int y) { return static_cast<std::uint32_t>((x * 3 + y * 7) % modulo); };
    };
    const auto fromPalette = [](int count) {
        return [count](std::uint32_t i) { return static_cast<int>(i) < count ? Entry(static_cast<int>(i)) : Bgr{}; };
    };
    const auto rgb = [](int x, int y) { return static_cast<std::uint32_t>(x * 50 << 16 | y * 100 << 8 | (x * y * 30 + 7)); };
    const auto fromRgb = [](std::uint32_t v) {
        return Bgr{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
    };
    const auto rgb555 = [](int x, int y) { return static_cast<std::uint32_t>((x * 7 % 32) << 10 | (y * 11 % 32) << 5 | ((x + y) * 5 % 32)); };
    const auto from555 = [](std::uint32_t v) { return Bgr{Scale(v & 31, 31), Scale(v >> 5 & 31, 31), Scale(v >> 10 & 31, 31)}; };
    const auto rgb565 = [](int x, int y) { return static_cast<std::uint32_t>((x * 7 % 32) << 11 | (y * 23 % 64) << 5 | ((x + y) * 5 % 32)); };
    const auto from565 = [](std::uint32_t v) { return Bgr{Scale(v & 31, 31), Scale(v >> 5 & 63, 63), Scale(v >> 11, 31)}; };
    // 10 bits a channel, red lowest: each channel keeps its top 8 bits.
    const auto rgb101010 = [](int x, int y) { return static_cast<std::uint32_t>((x * 200 + 3) | (y * 300 + 1) << 10 | (x * y * 60 + 2) << 20); };
    const auto from101010 = [](std::uint32_t v) {
        return Bgr{static_cast<std::uint8_t>((v >> 20 & 1023) >> 2), static_cast<std::uint8_t>((v >> 10 & 1023) >> 2),
                   static_cast<std::uint8_t>((v & 1023) >> 2)};
    };
    return {
        Stored("1 bit", {.bitCount = 1, .palette = Palette(2)}, index(2), fromPalette(2)),
        Stored("4 bits", {.bitCount = 4, .palette = Palette(16)}, index(16), fromPalette(16)),
        Stored("8 bits, indexes past a short palette are black", {.bitCount = 8, .colorsUsed = 4, .palette = Palette(4)},
               index(7), fromPalette(4)),
        Stored("core header, 8 bits, 3-byte palette entries", {.infoSize = 12, .bitCount = 8, .palette = Palette(9)},
               index(9), fromPalette(9)),
        Stored("core header, 24 bits", {.infoSize = 12, .bitCount = 24}, rgb, fromRgb),
        Stored("16 bits, 5-5-5 without masks", {.bitCount = 16}, rgb555, from555),
        Stored("16 bits, 5-6-5 masks", {.bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}}, rgb565,
               from565),
        Stored("24 bits bottom-up", {.bitCount = 24}, rgb, fromRgb),
        Stored("24 bits top-down", {.height = -kHeight, .bitCount = 24}, rgb, fromRgb),
        Stored("V4 header, 24 bits", {.infoSize = 108, .bitCount = 24}, rgb, fromRgb),
        Stored("32 bits, fourth byte ignored", {.bitCount = 32}, [&](int x, int y) { return 0xA5000000 | rgb(x, y); },
               fromRgb),
        Stored("V5 header, 32 bits, 10-bit masks, top-down",
               {.infoSize = 124, .height = -kHeight, .bitCount = 32, .compression = 3,
                .masks = {0x000003FF, 0x000FFC00, 0x3FF00000}},
               rgb101010, from101010),
    };
}

// Run-length coded 6 x 4, bottom row first: runs, a stored run with its pad byte, an
// early end of line, a jump over a whole row, and a run that crosses the row's end.
Variant Rle8() {
    const Bgr o{}, p1 = Entry(1), p2 = Entry(2), p3 = Entry(3), p4 = Entry(4), p5 = Entry(5), p6 = Entry(6),
              p7 = Entry(7);
    return {"RLE8",
            {.width = 6, .height = 4, .bitCount = 8, .compression = 1, .palette = Palette(8),
             .data = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0,  // bottom row
                      2, 5, 0, 0,                    // second row, ended early
                      0, 2, 2, 1,                    // jump two right and one up
                      2, 6, 4, 7,                    // top row; two of the 7s fall outside
                      0, 1}},
            {o,  o,  p6, p6, p7, p7,  //
             o,  o,  o,  o,  o,  o,   //
             p5, p5, o,  o,  o,  o,   //
             p1, p1, p1, p2, p3, p4}};
}

Variant Rle4() {
    std::vector<Bgr> e = Palette(16);
    return {"RLE4",
            {.width = 6, .height = 2, .bitCount = 4, .compression = 2, .palette = Palette(16),
             .data = {3, 0x12, 0, 3, 0x34, 0x50, 0, 0,       // bottom row: run 1 2 1, stored 3 4 5
                      0, 5, 0x67, 0x89, 0xA0, 0, 1, 0xF0,    // top row: stored 6..10 and a pad byte, run 15
                      0, 1}},
            {e[6], e[7], e[8], e[9], e[10], e[15],  //
             e[1], e[2], e[1], e[3], e[4], e[5]}};
}

}  // namespace

TEST(BmpReader, EveryStoredFormatReadsAsItsPixels) {
    TempFolder folder;
    std::vector<Variant> variants = Variants();
    variants.push_back(Rle8());
    variants.push_back(Rle4());
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const std::string path = folder / "picture.bmp";
        WriteBytes(path, MakeBmp(v.spec));
        const auto picture = LoadBmpPicture(path);
        EXPECT_EQ(picture->Width(), v.spec.width);
        EXPECT_EQ(picture->Height(), std::abs(v.spec.height));
        EXPECT_EQ(Pixels(picture->ToBitmap()), v.expected);
        EXPECT_EQ(StreamedPixels(*picture), v.expected);
        EXPECT_EQ(Pixels(picture->ToBitmap()), v.expected) << "a second conversion";
    }
}

// Damage in run-length coded data counts as found on loading; opening alone reads only
// the header, and the rows find it.
TEST(BmpReader, RunLengthDataIsCheckedWhenLoaded) {
    TempFolder folder;
    Variant v = Rle8();
    v.spec.data.resize(v.spec.data.size() - 2);  // no end mark, rows left to fill
    WriteBytes(folder / "cut.bmp", MakeBmp(v.spec));
    EXPECT_THROW(LoadPicture(folder / "cut.bmp"), EInvalidGraphic);
    const auto opened = OpenPicture(folder / "cut.bmp");
    EXPECT_EQ(opened->DataChecked(), DataCheck::OnLoading);
    EXPECT_THROW(opened->DecodeRows(Rect{}, [](int, const std::uint8_t*) {}), EInvalidGraphic);
    v.spec.data = {0, 0, 0, 0, 0, 0, 0, 0};  // four ends of line fill every row
    WriteBytes(folder / "complete.bmp", MakeBmp(v.spec));
    EXPECT_EQ(LoadPicture(folder / "complete.bmp")->ToBitmap().Height(), 4);
}
