/*
 * Checks that decoding only a rectangular piece of a picture, with or without the blur, gives
 * exactly the pixels that decoding the whole picture, blurring it and then cropping gives, and
 * that damaged JPEG data raises the same error either way. Helpers make repeatable noise or
 * detailed samples. The tests write them as BMP or JPEG files in a temporary folder, then truncate
 * or patch the file bytes when a case needs it. Each check opens the file again with LoadPicture
 * before calling LoadCut or DecodeWithoutKeeping. The resulting bitmaps are compared size first,
 * then row by row.
 */
#include "CutLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "ImageEffect.h"
#include "PictureCodecs.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "pictures/BmpWriter.h"
#include "pictures/OpenPicture.h"

namespace {

// Fills every byte of every row from a 32-bit linear congruential step seeded at 12345, keeping
// its top byte, so the same width and height always give the same picture; the multiplication
// wraps modulo 2^32 as unsigned arithmetic does.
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

// Rect holds left, top, right and bottom, as the cuts built from x, y, x + width and y + height
// show, so {5, 7, 25, 20} gives a 20 x 13 piece copied to the new bitmap's origin.
Bitmap Crop(const Bitmap& picture, const Rect& cut) {
    Bitmap piece(cut.Width(), cut.Height());
    piece.CopyRect(Rect{0, 0, cut.Width(), cut.Height()}, picture, cut);
    return piece;
}

// Sizes are compared first so that memcmp never reads past the end of a shorter row; then
// RowBytes() bytes of each row must match.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), a.RowBytes()) != 0) return false;
    return true;
}

// Samples with detail in every channel, so that a chroma sample taken from the wrong
// neighbour or a block decoded from the wrong place shows.
std::vector<std::uint8_t> DetailedSamples(int width, int height, int components) {
    // Samples are interleaved per pixel, width * height * components bytes in all; wave is at most
    // 96 + 2 * 50 = 196 and state >> 28 adds at most 15, so each value fits a byte without
    // wrapping (at x = y = c = 0 the wave is 0).
    std::vector<std::uint8_t> samples;
    std::uint32_t state = 99;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                state = state * 1103515245u + 12345u;
                const int wave = (x * (c + 2) + y * (5 - c)) % 97 + ((x / 5 + y / 3 + c) % 3) * 50;
                samples.push_back(static_cast<std::uint8_t>(wave + (state >> 28)));
            }
    return samples;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any following line reads it again.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
}

// Where the n-th scan (counted from 1) of a JPEG file begins.
std::size_t ScanStart(const std::vector<std::uint8_t>& bytes, int n) {
    // Counts every 0xFF 0xDA pair; n is decremented only on a match, so n = 2 returns the index of
    // the second scan marker.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA && --n == 0) return i;
    ADD_FAILURE() << "the file has fewer scans";
    // After recording the failure it returns the file size, so a caller's resize keeps the whole
    // file.
    return bytes.size();
}

// Returns the message of an EInvalidGraphic only; any other exception passes through, and a decode
// that succeeds gives "(no error)", so two runs that both succeed also compare equal.
std::string ErrorOf(const std::function<void()>& decode) {
    try {
        decode();
    } catch (const EInvalidGraphic& e) {
        return e.what();
    }
    return "(no error)";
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
    // Besides a middle piece, the cases put the piece at both corners, cover the whole picture and
    // use pictures only one row high or one column wide.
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
            // A fresh copy for each pass, so the blurred pass never changes the picture the
            // unblurred pass compares against.
            Bitmap whole = picture;
            if (blur) BlurBitmap(whole);
            auto loaded = LoadPicture(folder / "p.bmp");
            // With blur on, the piece must match the blurred whole picture, so pixels at the
            // piece's border must be blurred as if their neighbours outside the cut were there.
            EXPECT_TRUE(SamePixels(LoadCut(*loaded, c.cut, blur), Crop(whole, c.cut))) << "blur " << blur;
        }
    }
}

// The piece decoded on its own (rows outside it only entropy-decoded, columns outside it
// left out) must equal the same piece of the whole decoded picture, for every kind of
// JPEG file and with the piece at every edge and corner.
TEST(CutLoader, JpegPieceEqualsTheCutOfTheWholeDecodedPicture) {
    struct Case {
        const char* name;
        JpegSpec spec;
        int scansKept = 0;  // an unfinished progressive file: the scans before this one
    };
    const Case cases[] = {
        {"4:4:4", {.width = 203, .height = 157, .hSampling = 1, .vSampling = 1}},
        {"4:2:2", {.width = 203, .height = 157, .hSampling = 2, .vSampling = 1}},
        {"4:2:0", {.width = 203, .height = 157}},
        {"4:4:0", {.width = 203, .height = 157, .hSampling = 1, .vSampling = 2}},
        {"4:1:1", {.width = 203, .height = 157, .hSampling = 4, .vSampling = 1}},
        {"4:2:0, even size", {.width = 224, .height = 160}},
        {"4:2:0, tall and narrow", {.width = 61, .height = 301}},
        {"grey", {.width = 203, .height = 157, .components = 1}},
        {"grey in blocks of 2 x 2", {.width = 203, .height = 157, .components = 1, .hSampling = 2, .vSampling = 2}},
        {"progressive 4:2:0", {.width = 203, .height = 157, .progressive = true}},
        {"progressive 4:4:0", {.width = 203, .height = 157, .progressive = true, .hSampling = 1, .vSampling = 2}},
        {"progressive grey", {.width = 203, .height = 157, .components = 1, .progressive = true}},
        {"progressive, unfinished", {.width = 203, .height = 157, .progressive = true}, 4},
        {"restart markers every 3 blocks", {.width = 203, .height = 157, .restartInterval = 3}},
        {"restart markers, 4:4:4", {.width = 203, .height = 157, .hSampling = 1, .vSampling = 1, .restartInterval = 1}},
        {"arithmetic coding", {.width = 203, .height = 157, .arithmetic = true}},
        {"CMYK", {.width = 203, .height = 157, .components = 4}},
        {"YCCK", {.width = 203, .height = 157, .components = 4, .ycck = true}},
    };
    constexpr int kCutWidth = 40, kCutHeight = 36;
    TempFolder folder;
    const std::string path = folder / "picture.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteJpeg(path, c.spec, DetailedSamples(c.spec.width, c.spec.height, c.spec.components).data());
        // Cutting the file at the start of scan number scansKept keeps the scans before it: with
        // 4, three scans remain.
        if (c.scansKept) {
            std::vector<std::uint8_t> bytes = FileBytes(path);
            bytes.resize(ScanStart(bytes, c.scansKept));
            WriteFileBytes(path, bytes);
        }
        // The reference: the whole decoded picture, and a blurred copy of it for the blur pass.
        const Bitmap whole = LoadPicture(path)->ToBitmap();
        Bitmap blurred = whole;
        BlurBitmap(blurred);
        // Positions 0, 1, the middle, one short of the end and the end itself; for a width of 203
        // and a cut of 40, rangeX is 163, so x takes 0, 1, 81, 162 and 163, the last putting the
        // piece against the right edge.
        const int rangeX = c.spec.width - kCutWidth, rangeY = c.spec.height - kCutHeight;
        for (const int x : {0, 1, rangeX / 2, rangeX - 1, rangeX})
            for (const int y : {0, 1, rangeY / 2, rangeY - 1, rangeY})
                for (const bool blur : {false, true}) {
                    const Rect cut{x, y, x + kCutWidth, y + kCutHeight};
                    auto picture = LoadPicture(path);
                    // An assertion, so the first mismatch ends the test instead of repeating for
                    // every later position.
                    ASSERT_TRUE(SamePixels(LoadCut(*picture, cut, blur), Crop(blur ? blurred : whole, cut)))
                        << "cut at " << x << ", " << y << ", blur " << blur;
                }
    }
}

// Damaged data is found wherever it lies: far below the piece, and with no piece at all.
TEST(CutLoader, DamagedJpegDataIsReportedAsTheWholeDecodeReportsIt) {
    TempFolder folder;
    const JpegSpec spec{.width = 203, .height = 157};
    const std::vector<std::uint8_t> samples = DetailedSamples(spec.width, spec.height, 3);
    struct Case {
        const char* name;
        bool progressive;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // The second case changes the byte four past the second scan marker: after the two marker
    // bytes and the two-byte length it is the scan's component count, here set to 5.
    const Case cases[] = {
        {"a second frame header after the image data", false,
         [](std::vector<std::uint8_t>& bytes) {
             // In place of the end marker: a frame header, which a file may hold only once.
             bytes.resize(bytes.size() - 2);
             bytes.insert(bytes.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01, 0x01, 0x11,
                                        0x00, 0xFF, 0xD9});
         }},
        {"a later scan of five components", true,
         [](std::vector<std::uint8_t>& bytes) { bytes[ScanStart(bytes, 2) + 4] = 5; }},
    };
    const std::string path = folder / "damaged.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegSpec written = spec;
        written.progressive = c.progressive;
        WriteJpeg(path, written, samples.data());
        std::vector<std::uint8_t> bytes = FileBytes(path);
        c.damage(bytes);
        WriteFileBytes(path, bytes);
        // The error that decoding the whole picture gives is the reference for every partial
        // decode.
        const std::string expected = ErrorOf([&] { LoadPicture(path)->ToBitmap(); });
        // The reference message must begin with the file's path and ": ", so it names the file.
        ASSERT_EQ(expected.rfind(path + ": ", 0), 0u) << expected;
        // Both cuts lie in the upper part of a 157-row picture and the damage follows the image
        // data, so it must be found outside the piece too.
        EXPECT_EQ(ErrorOf([&] { LoadCut(*LoadPicture(path), Rect{0, 0, 40, 36}, true); }), expected);
        EXPECT_EQ(ErrorOf([&] { LoadCut(*LoadPicture(path), Rect{80, 60, 120, 96}, false); }), expected);
        EXPECT_EQ(ErrorOf([&] { DecodeWithoutKeeping(*LoadPicture(path)); }), expected);
    }
}
