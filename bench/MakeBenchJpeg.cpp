// Writes the benchmarks' picture at the given size as a JPEG file of quality 90, the
// input of the whole-generator timing.
#include <cstdio>
#include <cstdlib>

#include "BenchScene.h"

int main(int argc, char** argv) {
    const int width = argc == 4 ? std::atoi(argv[2]) : 0;
    const int height = argc == 4 ? std::atoi(argv[3]) : 0;
    if (width < 1 || height < 1) {
        std::fprintf(stderr, "usage: %s output.jpg width height\n", argv[0]);
        return 2;
    }
    WriteSceneJpeg(argv[1], width, height);
    return 0;
}
