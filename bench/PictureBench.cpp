// Loading a 24-megapixel JPEG and PNG picture into a bitmap, next to the libraries' own
// plain decoding of the same files into one buffer: the readers' overhead.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "PictureCodecs.h"
#include "pictures/OpenPicture.h"

namespace {

// The two files, written once into the temporary folder and removed at exit.
struct Files {
    std::string jpeg = "/tmp/mosv-picture-bench-" + std::to_string(getpid()) + ".jpg";
    std::string png = "/tmp/mosv-picture-bench-" + std::to_string(getpid()) + ".png";
    Files() {
        const std::vector<std::uint8_t> rgb = MakeSceneRgb();
        WriteJpeg(jpeg, {.width = kSceneWidth, .height = kSceneHeight, .quality = 90}, rgb.data());
        WritePng(png, {.width = kSceneWidth, .height = kSceneHeight, .rows = rgb.data()});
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
// Opened without the loader's check of every row, which would decode the picture twice.
void BM_LoadPngToBitmap(benchmark::State& state) {
    const std::string& path = TheFiles().png;
    for (auto _ : state) benchmark::DoNotOptimize(OpenPicture(path)->ToBitmap().ScanLine(0));
}

BENCHMARK(BM_LibjpegPlainDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadJpegToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamJpegRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibpngPlainDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPngToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
