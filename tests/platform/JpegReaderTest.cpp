#include "pictures/JpegReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "PictureCodecs.h"
#include "PictureFixtures.h"
#include "SystemCallFaults.h"
#include "TempFolder.h"
#include "core/Exceptions.h"

namespace {

constexpr int kWidth = 45, kHeight = 30;

std::vector<std::uint8_t> Samples(int components) {
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < components; ++c)
                samples.push_back(static_cast<std::uint8_t>(x * 5 + y * 3 * (c + 1) + (x / 8 + y / 8) % 2 * 90));
    return samples;
}

// What libjpeg's own decoding gives, as blue, green, red.
std::vector<Bgr> PlainPixels(const std::string& path) {
    const PlainPicture plain = DecodeJpegPlain(path);
    std::vector<Bgr> pixels;
    for (std::size_t i = 0; i < static_cast<std::size_t>(plain.width) * plain.height * 3; i += 3)
        pixels.push_back({plain.rgb[i + 2], plain.rgb[i + 1], plain.rgb[i]});
    return pixels;
}

}  // namespace

TEST(JpegReader, DecodesAsLibjpegDoes) {
    struct Case {
        const char* name;
        int components;
        bool progressive;
        bool cutOff = false;  // the file ends halfway through its last scan
    };
    const Case cases[] = {{"baseline colour", 3, false},
                          {"progressive colour", 3, true},
                          {"grey", 1, false},
                          {"baseline colour cut off", 3, false, true},
                          {"progressive colour cut off", 3, true, true}};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "picture.jpg";
        WriteJpeg(path, {.width = kWidth, .height = kHeight, .components = c.components, .progressive = c.progressive},
                  Samples(c.components).data());
        if (c.cutOff) {
            std::vector<std::uint8_t> bytes = ReadBytes(path);
            std::size_t lastScan = 0;
            for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
                if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) lastScan = i;
            bytes.resize((lastScan + bytes.size()) / 2);
            WriteBytes(path, bytes);
        }
        const auto picture = LoadJpegPicture(path);
        EXPECT_EQ(picture->Width(), kWidth);
        EXPECT_EQ(picture->Height(), kHeight);
        const std::vector<Bgr> expected = PlainPixels(path);
        EXPECT_EQ(Pixels(picture->ToBitmap()), expected);
        EXPECT_EQ(StreamedPixels(*picture), expected);
    }
}

TEST(JpegReader, FourComponentPicturesBecomeColour) {
    // Quarters of cyan, magenta, yellow and grey ink as CMYK files store them (255 = no ink).
    const std::array<std::uint8_t, 4> inks[] = {{0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 128}};
    const Bgr colours[] = {{255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {128, 128, 128}};
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const auto& ink = inks[(y / 16) * 2 + x / 16];
            samples.insert(samples.end(), ink.begin(), ink.end());
        }
    TempFolder folder;
    for (const bool ycck : {false, true}) {
        SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
        const std::string path = folder / "ink.jpg";
        WriteJpeg(path, {.width = 32, .height = 32, .components = 4, .ycck = ycck, .quality = 100}, samples.data());
        const Bitmap bitmap = LoadJpegPicture(path)->ToBitmap();
        for (int quarter = 0; quarter < 4; ++quarter) {
            const std::uint8_t* pixel = bitmap.ScanLine(quarter / 2 * 16 + 8) + 3 * (quarter % 2 * 16 + 8);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], colours[quarter][c], 3) << "quarter " << quarter;
        }
    }
}

TEST(JpegReader, OnlyTheHeaderIsReadWhenOpening) {
    TempFolder folder;
    const std::string path = folder / "damaged.jpg";
    WriteJpeg(path, {.width = kWidth, .height = kHeight, .progressive = true}, Samples(3).data());
    // The second scan's header, read only while decoding, claims five components.
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    int scans = 0;
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA && ++scans == 2) bytes[i + 4] = 5;
    ASSERT_GT(scans, 1);
    WriteBytes(path, bytes);

    const auto picture = LoadJpegPicture(path);
    EXPECT_EQ(picture->Width(), kWidth);
    try {
        picture->ToBitmap();
        ADD_FAILURE() << "damaged image data converted";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
    }
    EXPECT_THROW(picture->DecodeRows([](int, const std::uint8_t*) {}), EInvalidGraphic);
}

TEST(JpegReader, AnExceptionOfTheRowSinkStopsDecodingAndPassesOn) {
    TempFolder folder;
    const std::string path = folder / "picture.jpg";
    WriteJpeg(path, {.width = kWidth, .height = kHeight}, Samples(3).data());
    const auto picture = LoadJpegPicture(path);
    int rows = 0;
    EXPECT_THROW(picture->DecodeRows([&](int row, const std::uint8_t*) {
        ++rows;
        if (row == 3) throw EAbort("enough");
    }),
                 EAbort);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(StreamedPixels(*picture), PlainPixels(path)) << "the picture decodes again afterwards";
}

namespace {

std::vector<std::uint8_t> ProgressiveJpeg(const TempFolder& folder) {
    const std::string path = folder / "progressive.jpg";
    WriteJpeg(path, {.width = kWidth, .height = kHeight, .progressive = true}, Samples(3).data());
    return ReadBytes(path);
}

}  // namespace

// What a picture may cost is bounded; the picture still opens (only its header is read),
// and the conversion refuses it saying why.
TEST(JpegReader, PicturesBeyondTheScanAndMemoryLimitsAreRefusedOnConversion) {
    TempFolder folder;
    const std::vector<std::uint8_t> progressive = ProgressiveJpeg(folder);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;  // null: converts
    };
    const Case cases[] = {
        {"scans at the limit", WithRepeatedScans(progressive, kMaxJpegScans), nullptr},
        {"one scan beyond the limit", WithRepeatedScans(progressive, kMaxJpegScans + 1), "スキャンが 500 を超えて"},
        {"coefficients beyond the memory budget", WithFullColourSize(progressive, 16384), "1024 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "costly.jpg";
        WriteBytes(path, c.bytes);
        const auto picture = LoadJpegPicture(path);
        if (!c.says) {
            EXPECT_EQ(picture->ToBitmap().Height(), kHeight);
            continue;
        }
        try {
            picture->ToBitmap();
            ADD_FAILURE() << "converted";
        } catch (const EInvalidGraphic& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

namespace {

double CpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// A generator's cut: 256 x 256 pixels in the middle of the picture.
Rect MiddleCut(const Picture& picture) {
    const int left = picture.Width() / 2 - 128, top = picture.Height() / 2 - 128;
    return {left, top, left + 256, top + 256};
}

// Rows of a colour picture: a few rows of soft gradients, taken in turn.
std::function<const std::uint8_t*(int)> GradientRows(int width, int components) {
    auto rows = std::make_shared<std::vector<std::uint8_t>>();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                rows->push_back(static_cast<std::uint8_t>(x / 16 + y * 9 + c * 70));
    const std::size_t stride = static_cast<std::size_t>(width) * components;
    return [rows, stride](int y) { return rows->data() + (y / 64 % 8) * stride; };
}

}  // namespace

// Each scan costs a pass over the picture: a small file of hundreds of scans over a large
// picture is refused as soon as its scans are counted, before any decoding.
TEST(JpegReader, AFileOfManyScansOverALargePictureIsRefusedAtOnce) {
    TempFolder folder;
    const std::string path = folder / "scans.jpg";
    const std::vector<std::uint8_t> row(std::size_t{65500} * 3, 90);
    WriteJpeg(path, {.width = 65500, .height = 4096, .progressive = true, .arithmetic = true, .dcScanOnly = true},
              [&](int) { return row.data(); });
    WriteBytes(path, WithRepeatedScans(ReadBytes(path), kMaxJpegScans));
    const auto picture = LoadJpegPicture(path);
    const double start = CpuSeconds();
    try {
        picture->DecodeRows(MiddleCut(*picture), [](int, const std::uint8_t*) {});
        ADD_FAILURE() << "converted";
    } catch (const EInvalidGraphic& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find("スキャンが画像の大きさに比べて多すぎます"), std::string::npos) << message;
    }
    // Decoding its scans would take about a minute.
    EXPECT_LT(CpuSeconds() - start, 1.0);
}

// Photographs as cameras and phones write them, of any size the readers take: each gives
// the rows of a cut, its scans within the bounds.
TEST(JpegReader, PhotographsOfAnySizeStillDecode) {
    struct Case {
        const char* name;
        JpegSpec spec;
    };
    const Case cases[] = {
        {"24-megapixel camera photograph", {.width = 6000, .height = 4000}},
        {"progressive 12-megapixel phone photograph", {.width = 4032, .height = 3024, .progressive = true}},
        {"progressive, odd size, full-resolution colour, restart markers",
         {.width = 4033, .height = 3025, .progressive = true, .hSampling = 1, .vSampling = 1, .restartInterval = 7}},
        {"progressive grey", {.width = 5001, .height = 3333, .components = 1, .progressive = true}},
        {"progressive, arithmetic coding", {.width = 3000, .height = 2000, .progressive = true, .arithmetic = true}},
        {"progressive 100-megapixel photograph", {.width = 11648, .height = 8736, .progressive = true}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "photo.jpg";
        WriteJpeg(path, c.spec, GradientRows(c.spec.width, c.spec.components));
        const auto picture = LoadJpegPicture(path);
        int rows = 0;
        EXPECT_NO_THROW(picture->DecodeRows(MiddleCut(*picture), [&](int, const std::uint8_t*) { ++rows; }));
        EXPECT_EQ(rows, 256);
    }
}

// A file that cannot be read to its end is the file layer's error, as with every other
// picture, not a picture that ends early.
TEST(JpegReader, AReadErrorIsTheFileLayersError) {
    std::vector<std::uint8_t> noise(std::size_t{400} * 300 * 3);
    std::srand(7);
    for (std::uint8_t& sample : noise) sample = static_cast<std::uint8_t>(std::rand());
    struct Case {
        const char* name;
        bool progressive;
        std::uint32_t failFrom;  // bytes of the file that still read
    };
    const Case cases[] = {{"baseline, failing from its second 64 KiB", false, 65536},
                          {"progressive, failing from its second 64 KiB", true, 65536},
                          {"failing from its first byte", false, 0}};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "photo.jpg";
        WriteJpeg(path, {.width = 400, .height = 300, .quality = 95, .progressive = c.progressive}, noise.data());
        ASSERT_GT(ReadBytes(path).size(), 100000u);
        EXPECT_EQ(WhenReadsFailFrom<EInOutError>(
                      c.failFrom, [&] { LoadJpegPicture(path)->ToBitmap(); },
                      path + ": ファイルを読み込めません（" + std::strerror(EIO) + "）。"),
                  "raised the error");
    }
}
