// The blur runs on whole source pictures; its yardstick is decoding the same picture,
// which every run pays anyway. Both run on a 6000 x 4000 picture already in memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "Bitmap.h"
#include "ImageEffect.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A photograph-like picture: a sky gradient, a textured ground, a few hard-edged shapes
// and a little sensor noise, so that the compressed data has a realistic density.
Bitmap MakeScene() {
    Bitmap picture(kWidth, kHeight);
    std::vector<float> waveX(kWidth), waveY(kHeight);
    for (int x = 0; x < kWidth; ++x) waveX[x] = std::sin(x * 0.013f) + 0.5f * std::sin(x * 0.11f);
    for (int y = 0; y < kHeight; ++y) waveY[y] = std::cos(y * 0.017f) + 0.5f * std::sin(y * 0.07f);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        const bool sky = y < kHeight * 2 / 5;
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 28) - 8;
            int b, g, r;
            if (sky) {
                b = 230 - y / 12;
                g = 180 - y / 16;
                r = 120 - y / 20;
            } else {
                const float t = waveX[x] * waveY[y];
                b = static_cast<int>(60 + 30 * t);
                g = static_cast<int>(110 + 50 * t + 20 * waveX[(x * 7) % kWidth]);
                r = static_cast<int>(80 + 40 * waveY[(y * 5) % kHeight]);
            }
            const int dx = x % 900 - 450, dy = y % 700 - 350;
            if (dx * dx + dy * dy < 200 * 200) {
                b = 40;
                g = 60 + (x & 63);
                r = 200;
            }
            auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[3 * x] = clamp(b + grain);
            row[3 * x + 1] = clamp(g + grain);
            row[3 * x + 2] = clamp(r + grain);
        }
    }
    return picture;
}

std::vector<unsigned char> EncodeJpeg(const Bitmap& picture, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = picture.Width();
    cinfo.image_height = picture.Height();
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.ScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> jpeg(data, data + size);
    std::free(data);
    return jpeg;
}

const Bitmap& Scene() {
    static const Bitmap scene = MakeScene();
    return scene;
}

void BM_BlurBitmap(benchmark::State& state) {
    Bitmap picture = Scene();
    for (auto _ : state) {
        BlurBitmap(picture);
        benchmark::DoNotOptimize(picture.ScanLine(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(picture.RowBytes()) * kHeight);
}
BENCHMARK(BM_BlurBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeJpegQuality90(benchmark::State& state) {
    static const std::vector<unsigned char> jpeg = EncodeJpeg(Scene(), 90);
    Bitmap picture(kWidth, kHeight);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
        jpeg_read_header(&cinfo, TRUE);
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
