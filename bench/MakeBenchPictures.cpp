// Writes the benchmarks' 6000 x 4000 picture in each format the generator reads, as
// scene.jpg (quality 90), scene.png and scene.bmp (24 bits) in the given folder: the
// inputs of the generator's peak-memory script.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "PictureCodecs.h"
#include "core/Bitmap.h"
#include "pictures/BmpWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<std::uint8_t> rgb = MakeSceneRgb();
    WriteSceneJpeg(folder + "/scene.jpg");
    WritePng(folder + "/scene.png", {.width = kSceneWidth, .height = kSceneHeight, .rows = rgb.data()});
    Bitmap bitmap(kSceneWidth, kSceneHeight);
    for (int y = 0; y < kSceneHeight; ++y) {
        const std::uint8_t* from = rgb.data() + static_cast<std::size_t>(y) * kSceneWidth * 3;
        std::uint8_t* to = bitmap.ScanLine(y);
        for (int x = 0; x < kSceneWidth * 3; x += 3) {
            to[x] = from[x + 2];
            to[x + 1] = from[x + 1];
            to[x + 2] = from[x];
        }
    }
    SaveBitmapFile(bitmap, folder + "/scene.bmp");
    return 0;
}
