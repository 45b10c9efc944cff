/*
 * Tests the PNG reader against files made by WritePng. They cover every colour type and bit depth,
 * including interlacing, a failing read and a file cut short. Each case packs its samples by hand
 * and works out the BGR pixels it expects, using the same Sample, Eight and PaletteEntry rules,
 * separately from the reader. It then compares those pixels with the streamed rows and with two
 * ToBitmap conversions. Fault cases check which exception type and message come out: the file
 * layer's EInOutError when reads fail, and EInvalidGraphic when the file is short.
 */
#include "pictures/PngReader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "PictureCodecs.h"
#include "PictureFixtures.h"
#include "SystemCallFaults.h"
#include "TempFolder.h"
#include "core/Exceptions.h"

namespace {

struct Case {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced = false;
};

// The palette type has the colour bit set too, so it is excluded and its index is treated as one
// channel.
bool HasColour(int colorType) { return (colorType & PNG_COLOR_MASK_COLOR) && colorType != PNG_COLOR_TYPE_PALETTE; }
int Channels(int colorType) {
    return colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
           : colorType == PNG_COLOR_TYPE_GRAY_ALPHA                                 ? 2
                                                                                    : 1;
}

// Sample c of pixel (x, y) at `depth` bits; high bytes and low bytes of 16-bit samples differ.
std::uint32_t Sample(int x, int y, int c, int depth) {
    // For example, (1, 0, channel 0) gives n = 7. That is 7 at 8 bits and 3 at 2 bits. At 16 bits
    // it is 7 * 2741 = 19187, or 0x4AF3, whose two bytes differ, so reading the wrong byte would
    // show.
    const std::uint32_t n = static_cast<std::uint32_t>(x * 7 + y * 13 + c * 5);
    return depth == 16 ? n * 2741 % 65536 : n % (1u << depth);
}

// What an 8-bit channel reads as: grey below 8 bits spreads over 0..255, 16 bits keep
// their high byte.
std::uint8_t Eight(std::uint32_t sample, int depth) {
    if (depth == 16) return static_cast<std::uint8_t>(sample >> 8);
    // Below 8 bits the sample scales to the full range: at 2 bits, 1 becomes 85 and 3 becomes 255.
    // At 8 bits the sample is unchanged.
    return static_cast<std::uint8_t>(sample * 255 / ((1u << depth) - 1));
}

std::array<std::uint8_t, 3> PaletteEntry(std::uint32_t i) {
    // The entry is in RGB order, and at 8 bits i * 3 + 1 and i * 5 + 2 wrap through the uint8_t
    // cast. The expected list reverses each entry to BGR.
    return {static_cast<std::uint8_t>(i * 3 + 1), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 5 + 2)};
}

}  // namespace

TEST(PngReader, EveryColourTypeAndDepthReadsAsItsPixels) {
    const Case cases[] = {
        {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1},
        {"grey 2 bits", PNG_COLOR_TYPE_GRAY, 2},
        {"grey 4 bits", PNG_COLOR_TYPE_GRAY, 4},
        {"grey 8 bits", PNG_COLOR_TYPE_GRAY, 8},
        {"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16},
        {"grey and alpha 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey and alpha 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"colour 8 bits", PNG_COLOR_TYPE_RGB, 8},
        {"colour 16 bits", PNG_COLOR_TYPE_RGB, 16},
        {"colour and alpha 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"colour and alpha 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"palette 1 bit", PNG_COLOR_TYPE_PALETTE, 1},
        {"palette 2 bits", PNG_COLOR_TYPE_PALETTE, 2},
        {"palette 4 bits", PNG_COLOR_TYPE_PALETTE, 4},
        {"palette 8 bits with transparency", PNG_COLOR_TYPE_PALETTE, 8},
        {"interlaced colour", PNG_COLOR_TYPE_RGB, 8, true},
        {"interlaced grey 2 bits", PNG_COLOR_TYPE_GRAY, 2, true},
        {"interlaced palette 4 bits", PNG_COLOR_TYPE_PALETTE, 4, true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngSpec spec{.width = 13, .height = 11, .colorType = c.colorType, .bitDepth = c.bitDepth, .interlaced = c.interlaced};
        const int channels = Channels(c.colorType);
        // The rows start zeroed because sub-byte samples are ORed in.
        std::vector<std::uint8_t> rows(PngRowBytes(spec) * spec.height);
        std::vector<Bgr> expected;
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x) {
                std::uint8_t* row = &rows[y * PngRowBytes(spec)];
                for (int k = 0; k < channels; ++k) {
                    const std::uint32_t s = Sample(x, y, k, c.bitDepth);
                    // The bit offset counts every channel of every earlier pixel in the row. An
                    // alpha channel is packed as well, but it never reaches the expected pixels,
                    // so alpha must be dropped.
                    const int bit = (x * channels + k) * c.bitDepth;
                    if (c.bitDepth == 16) {
                        row[bit / 8] = static_cast<std::uint8_t>(s >> 8);
                        row[bit / 8 + 1] = static_cast<std::uint8_t>(s);
                    } else {
                        row[bit / 8] |= static_cast<std::uint8_t>(s << (8 - c.bitDepth - bit % 8));
                    }
                }
                if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
                    const auto rgb = PaletteEntry(Sample(x, y, 0, c.bitDepth));
                    expected.push_back({rgb[2], rgb[1], rgb[0]});
                } else if (HasColour(c.colorType)) {
                    // Channel 0 is red in PNG, so the blue byte of the expected BGR comes from
                    // channel 2.
                    expected.push_back({Eight(Sample(x, y, 2, c.bitDepth), c.bitDepth),
                                        Eight(Sample(x, y, 1, c.bitDepth), c.bitDepth),
                                        Eight(Sample(x, y, 0, c.bitDepth), c.bitDepth)});
                } else {
                    const std::uint8_t grey = Eight(Sample(x, y, 0, c.bitDepth), c.bitDepth);
                    expected.push_back({grey, grey, grey});
                }
            }
        spec.rows = rows.data();
        if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
            // The palette has 2^depth entries, so every index that Sample can produce is valid.
            for (std::uint32_t i = 0; i < (1u << c.bitDepth); ++i) spec.palette.push_back(PaletteEntry(i));
            if (c.bitDepth == 8) spec.paletteAlpha.assign(200, 0);  // transparent, and ignored
        }
        const std::string path = folder / "picture.png";
        WritePng(path, spec);
        const auto picture = LoadPngPicture(path);
        EXPECT_EQ(picture->Width(), 13);
        EXPECT_EQ(picture->Height(), 11);
        // Pixels are streamed first and then converted twice, so neither path may spend state that
        // a later call needs.
        EXPECT_EQ(StreamedPixels(*picture), expected);
        EXPECT_EQ(Pixels(picture->ToBitmap()), expected);
        EXPECT_EQ(Pixels(picture->ToBitmap()), expected) << "a second conversion";
    }
}

namespace {

// A 400 x 300 colour picture of noise: about 360 KB that deflate cannot shrink.
void WriteNoisePng(const std::string& path, bool interlaced) {
    std::vector<std::uint8_t> noise(std::size_t{400} * 300 * 3);
    // The fixed seed gives the same noise each run, and noise hardly compresses, so the file
    // passes the 350000-byte check below.
    std::srand(7);
    for (std::uint8_t& sample : noise) sample = static_cast<std::uint8_t>(std::rand());
    WritePng(path, {.width = 400, .height = 300, .interlaced = interlaced, .rows = noise.data()});
}

}  // namespace

// A file that cannot be read to its end is the file layer's error, as with every other
// picture, not a damaged picture.
TEST(PngReader, AReadErrorIsTheFileLayersError) {
    struct Case {
        const char* name;
        bool interlaced;
        std::uint32_t failFrom;  // bytes of the file that still read
    };
    // The limits fail the first read past 64 KiB, a read in the last tenth of the roughly 360 KB
    // interlaced file, and the very first read.
    const Case cases[] = {{"failing from its second 64 KiB", false, 65536},
                          {"interlaced, failing near its end", true, 300000},
                          {"failing from its first byte", false, 0}};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "picture.png";
        WriteNoisePng(path, c.interlaced);
        ASSERT_GT(ReadBytes(path).size(), 350000u);
        // The helper must report that the call raised EInOutError with exactly this message, whose
        // end is the system text for EIO.
        EXPECT_EQ(WhenReadsFailFrom<EInOutError>(
                      c.failFrom, [&] { LoadPngPicture(path)->ToBitmap(); },
                      path + ": ファイルを読み込めません（" + std::strerror(EIO) + "）。"),
                  "raised the error");
    }
}

// A file that ends before its picture does is a damaged picture, whether it was cut
// before it was opened or while it was open.
TEST(PngReader, AFileCutShortIsADamagedPicture) {
    TempFolder folder;
    const std::string path = folder / "picture.png";
    WriteNoisePng(path, false);
    const std::uintmax_t size = std::filesystem::file_size(path);

    // Loading the truncated file still succeeds, and the failure comes only from ToBitmap.
    std::filesystem::resize_file(path, size - 1000);
    const auto cutBefore = LoadPngPicture(path);
    try {
        cutBefore->ToBitmap();
        ADD_FAILURE() << "cut before opening: read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(std::string(e.what()), path + ": PNG画像を読み込めません（Read Error）。");
    }

    WriteNoisePng(path, false);
    const auto cutAfter = LoadPngPicture(path);
    // Here the file shrinks after the picture is open. That is still EInvalidGraphic, but with the
    // file layer's cut-short message, not the decoder's.
    std::filesystem::resize_file(path, size / 2);
    try {
        cutAfter->ToBitmap();
        ADD_FAILURE() << "cut after opening: read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(std::string(e.what()), path + ": ファイルが途中で切れています。");
    }
}
