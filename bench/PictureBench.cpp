// Loading a 24-megapixel JPEG and PNG picture into a bitmap, next to the libraries' own
// plain decoding of the same files into one buffer: the readers' overhead.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Picture.h"
#include "PictureCodecs.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Gradients, waves and grain: compressed as densely as a photograph.
std::vector<std::uint8_t> MakeRgb() {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t grain = 2463534242u;
    std::size_t i = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            grain ^= grain << 13;
            grain ^= grain >> 17;
            grain ^= grain << 5;
            const double wave = std::sin(x * 0.011) * std::cos(y * 0.007) + 0.4 * std::sin((x + y) * 0.05);
            const int noise = static_cast<int>(grain & 15) - 8;
            for (int c = 0; c < 3; ++c) {
                const int v = 128 + static_cast<int>(90 * wave) + (c - 1) * (y / 40 - x / 60) + noise;
                rgb[i++] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    return rgb;
}

// The two files, written once into the temporary folder and removed at exit.
struct Files {
    std::string jpeg = "/tmp/mosv-picture-bench-" + std::to_string(getpid()) + ".jpg";
    std::string png = "/tmp/mosv-picture-bench-" + std::to_string(getpid()) + ".png";
    Files() {
        const std::vector<std::uint8_t> rgb = MakeRgb();
        WriteJpeg(jpeg, {.width = kWidth, .height = kHeight, .quality = 90}, rgb.data());
        WritePng(png, {.width = kWidth, .height = kHeight, .rows = rgb.data()});
    }
    ~Files() {
        unlink(jpeg.c_str());
        unlink(png.c_str());
    }
};
const Files& TheFiles() {
    static const Files files;
    return files;
}

void BM_LibjpegPlainDecode(benchmark::State& state) {
    const std::string& path = TheFiles().jpeg;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpegPlain(path).rgb.get());
}
void BM_LoadJpegToBitmap(benchmark::State& state) {
    const std::string& path = TheFiles().jpeg;
    for (auto _ : state) benchmark::DoNotOptimize(LoadPicture(path)->ToBitmap().ScanLine(0));
}
// Row by row without a bitmap, as a reader that keeps only the rows it needs decodes.
void BM_StreamJpegRows(benchmark::State& state) {
    const std::string& path = TheFiles().jpeg;
    for (auto _ : state)
        LoadPicture(path)->DecodeRows([](int, const std::uint8_t* row) { benchmark::DoNotOptimize(row); });
}
void BM_LibpngPlainDecode(benchmark::State& state) {
    const std::string& path = TheFiles().png;
    for (auto _ : state) benchmark::DoNotOptimize(DecodePngPlain(path).rgb.get());
}
void BM_LoadPngToBitmap(benchmark::State& state) {
    const std::string& path = TheFiles().png;
    for (auto _ : state) benchmark::DoNotOptimize(LoadPicture(path)->ToBitmap().ScanLine(0));
}

BENCHMARK(BM_LibjpegPlainDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadJpegToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamJpegRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibpngPlainDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPngToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
