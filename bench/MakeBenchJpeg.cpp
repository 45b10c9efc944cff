// Writes the benchmarks' 6000 x 4000 picture as a JPEG file of quality 90, the input of
// the whole-generator timing.
#include <cstdio>

#include "BenchScene.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.jpg\n", argv[0]);
        return 2;
    }
    WriteSceneJpeg(argv[1]);
    return 0;
}
