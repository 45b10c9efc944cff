#include "pictures/JpegReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "HandMadeJpeg.h"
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

// The file with zero bytes after its end, which the library never reads.
std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> jpeg, std::size_t size) {
    jpeg.resize(size);
    return jpeg;
}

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
        {"coefficients beyond the memory budget, in a file large enough for them",
         Padded(WithFullColourSize(progressive, 16384), std::size_t{4} << 20), "上限の 1024 MiB"},
        {"coefficients beyond what the file's size allows", WithFullColourSize(progressive, 16384),
         "メモリ（1536 MiB）がファイルの大きさに比べて多すぎます"},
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

// Rows of a photograph: soft gradients under a little sensor grain, a few dozen rows
// taken in turn.
std::function<const std::uint8_t*(int)> PhotoRows(int width, int components) {
    constexpr int kRows = 61;
    auto rows = std::make_shared<std::vector<std::uint8_t>>();
    std::uint32_t noise = 12345;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = static_cast<int>(noise >> 29) - 4;
                rows->push_back(static_cast<std::uint8_t>(std::clamp(x / 64 % 160 + y + c * 30 + grain, 0, 255)));
            }
    const std::size_t stride = static_cast<std::size_t>(width) * components;
    return [rows, stride](int y) { return rows->data() + static_cast<std::size_t>(y % kRows) * stride; };
}

// Rows of a clear sky: one gradient over the whole picture, which a JPEG file stores in
// the fewest bytes a block.
std::function<const std::uint8_t*(int)> SkyRows(int width, int height, int components) {
    auto row = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(width) * components);
    return [row, width, height, components](int y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                (*row)[static_cast<std::size_t>(x) * components + c] =
                    static_cast<std::uint8_t>(230 - c * 50 - y * 60 / height + x * 20 / width);
        return row->data();
    };
}

// What refusing the cut of a picture cost, measured in a child process.
struct Refusal {
    std::string message;  // empty: the cut was decoded
    long grownKiB = -1;   // how far the child's resident memory grew at most
    double cpuSeconds = -1;
};

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

Refusal RefuseInChild(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const int code = RunInChild([&] {
        close(fds[0]);
        // The peak starts afresh from what the child holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKiB("VmRSS:");
        const double start = CpuSeconds();
        std::string message;
        try {
            const auto picture = LoadJpegPicture(path);
            picture->DecodeRows(MiddleCut(*picture), [](int, const std::uint8_t*) {});
        } catch (const EInvalidGraphic& e) {
            message = e.what();
        }
        const std::string report = std::to_string(StatusKiB("VmHWM:") - before) + " " +
                                   std::to_string(CpuSeconds() - start) + " " + message;
        return write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size()) ? 0 : 1;
    });
    close(fds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    Refusal refusal;
    if (code != 0) return refusal;
    std::istringstream in(report);
    in >> refusal.grownKiB >> refusal.cpuSeconds;
    in.get();
    std::getline(in, refusal.message, '\0');
    return refusal;
}

}  // namespace

// Each scan costs a pass over the blocks of its planes, and a file of several scans keeps
// the coefficients of the whole picture, however few bytes the file takes: small files
// that would cost far more than a photograph of their size are refused before any
// decoding, in little time and memory. Their scans carry no data, which arithmetic
// decoding takes as zeros over every block.
TEST(JpegReader, SmallFilesThatWouldCostFarMoreThanTheirSizeAreRefusedAtOnce) {
    const char* const work = "スキャンがファイルの大きさに比べて多すぎます";
    const char* const memory = "復号に必要なメモリ（";
    auto refinements = [](const JpegFrameSpec& frame, int count) {
        return HandMadeJpeg(frame).Scan(1, 0, 0, 0, 0).Scan(1, 1, 63, 0, 1).Scans(count, 1, 1, 63, 1, 0);
    };
    // Its coefficients fit the room any file may take, its scans not its size.
    const JpegFrameSpec tall{.width = 2048, .height = 4096};
    // A short marker after the first scan, which the library reads as empty.
    auto afterShortMarker = [&](std::uint8_t code, int length) {
        return HandMadeJpeg(tall).Scan(1, 0, 0, 0, 0).Marker(code, length).Scan(1, 1, 63, 0, 1).Scans(300, 1, 1, 63, 1, 0).Bytes();
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"refinement scans over a 4096 x 4096 grey picture", refinements({.width = 4096, .height = 4096}, 498).Bytes(), memory},
        {"refinement scans over a 2048 x 4096 grey picture", refinements(tall, 300).Bytes(), work},
        {"32 scans over a 16384 x 16384 grey picture", HandMadeJpeg({.width = 16384, .height = 16384}).Scans(32, 1, 0, 0, 0, 0).Bytes(), memory},
        {"one scan over a 16384 x 16384 colour progressive picture",
         HandMadeJpeg({.width = 16384, .height = 16384, .components = 3}).Scan(3, 0, 0, 0, 0).Bytes(), memory},
        {"one scan over a 16384 x 16384 grey sequential picture",
         HandMadeJpeg({.width = 16384, .height = 16384, .progressive = false}).Scan(1, 0, 63, 0, 0).Bytes(), work},
        {"scans after an empty comment", afterShortMarker(0xFE, 0), work},
        {"scans after an application marker of length 1", afterShortMarker(0xE1, 1), work},
        {"scans after an empty picture-information marker", afterShortMarker(0xE0, 0), work},
        {"scans after an empty colour-transform marker", afterShortMarker(0xEE, 1), work},
        {"scans after an empty line-count marker", afterShortMarker(0xDC, 0), work},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 6000u);
        const std::string path = folder / "costly.jpg";
        WriteBytes(path, c.bytes);
        const Refusal refusal = RefuseInChild(path);
        EXPECT_EQ(refusal.message.rfind(path + ": ", 0), 0u) << refusal.message;
        EXPECT_NE(refusal.message.find(c.says), std::string::npos) << refusal.message;
        // Decoding would take from 16 MiB to 768 MiB and seconds to minutes.
        EXPECT_LT(refusal.grownKiB, 8 << 10);
        EXPECT_LT(refusal.cpuSeconds, 1.0);
    }
}

// Photographs as cameras and phones write them, of any size the readers take: each gives
// the rows of a cut, its scans within the bounds.
TEST(JpegReader, PhotographsOfAnySizeStillDecode) {
    struct Case {
        const char* name;
        JpegSpec spec;
        bool sky = false;
    };
    const Case cases[] = {
        {"24-megapixel camera photograph", {.width = 6000, .height = 4000}},
        {"progressive 12-megapixel phone photograph", {.width = 4032, .height = 3024, .progressive = true}},
        {"progressive, odd size, full-resolution colour, restart markers",
         {.width = 4033, .height = 3025, .progressive = true, .hSampling = 1, .vSampling = 1, .restartInterval = 7}},
        {"progressive grey", {.width = 5001, .height = 3333, .components = 1, .progressive = true}},
        {"progressive, arithmetic coding", {.width = 3000, .height = 2000, .progressive = true, .arithmetic = true}},
        {"progressive 96-megapixel photograph, low quality",
         {.width = 11314, .height = 8486, .quality = 50, .progressive = true}},
        {"progressive 100-megapixel photograph, full-resolution colour, low quality",
         {.width = 11548, .height = 8660, .quality = 50, .progressive = true, .hSampling = 1, .vSampling = 1}},
        // Nearly 500 bytes of coefficients for each byte of the file.
        {"progressive 24-megapixel clear sky, full-resolution colour, low quality",
         {.width = 6000, .height = 4000, .quality = 50, .progressive = true, .hSampling = 1, .vSampling = 1},
         true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "photo.jpg";
        WriteJpeg(path, c.spec,
                  c.sky ? SkyRows(c.spec.width, c.spec.height, c.spec.components) : PhotoRows(c.spec.width, c.spec.components));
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
