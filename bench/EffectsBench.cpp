// The blur runs on whole source pictures; its yardstick is decoding the same picture,
// which every run pays anyway. Both run on a 6000 x 4000 picture already in memory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "BenchScene.h"
#include "ImageEffect.h"
#include "core/Bitmap.h"

namespace {

// The blur treats every channel alike, so the scene's rows go in as they stand.
const Bitmap& Scene() {
    // Built on first use and then shared, so generating the scene stays outside every timed loop.
    static const Bitmap scene = [] {
        const std::vector<std::uint8_t> rgb = MakeSceneRgb();
        Bitmap picture(kSceneWidth, kSceneHeight);
        for (int y = 0; y < kSceneHeight; ++y)
            std::memcpy(picture.ScanLine(y), rgb.data() + y * picture.RowBytes(), picture.RowBytes());
        return picture;
    }();
    return scene;
}

std::vector<unsigned char> SceneJpeg() {
    // The process id keeps parallel runs from sharing one file. The file only carries
    // WriteSceneJpeg's output into memory and is removed once read.
    const std::string path = "/tmp/mosv-effects-bench-" + std::to_string(getpid()) + ".jpg";
    WriteSceneJpeg(path);
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path.c_str());
    return jpeg;
}

void BM_BlurBitmap(benchmark::State& state) {
    // A private copy: each pass blurs the previous pass's output in place, so the pixels drift
    // while the work per pass stays the same.
    Bitmap picture = Scene();
    for (auto _ : state) {
        BlurBitmap(picture);
        benchmark::DoNotOptimize(picture.ScanLine(0));
        benchmark::ClobberMemory();
    }
    // Bytes per pass are RowBytes times the height, for example 18000 × 4000 = 72,000,000 for
    // unpadded 3-byte pixels.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(picture.RowBytes()) * kSceneHeight);
}
BENCHMARK(BM_BlurBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeJpegQuality90(benchmark::State& state) {
    // Encoded once. The output bitmap is allocated outside the loop, so the timing covers
    // decoding, including creating and destroying the decompressor each pass.
    static const std::vector<unsigned char> jpeg = SceneJpeg();
    Bitmap picture(kSceneWidth, kSceneHeight);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
        jpeg_read_header(&cinfo, TRUE);
        // BGR output matches the Bitmap's blue, green, red byte order, so each decoded row lands
        // directly in its scan line with no conversion buffer.
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = picture.ScanLine(static_cast<int>(cinfo.output_scanline));
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::ClobberMemory();
    }
    state.counters["jpeg_MB"] = static_cast<double>(jpeg.size()) / 1e6;
}
BENCHMARK(BM_DecodeJpegQuality90)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
