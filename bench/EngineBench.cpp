// Times one transform run on the largest cut: Prepare and Execute of a fresh object, as
// the generator does once per run. One row per transform kind.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "TransformFactory.h"

namespace {

// Created as the generator creates them: the distorted square with the multiplier the
// settings start with, the plug-in kind with the sample plug-in that mirrors the whole
// cut (loading it, 65,536 calls of its MakeTransMethod, unloading it).
struct Kind {
    const char* name;
    TUnitType type;
};
const Kind kKinds[] = {
    {"TSankaku", utSankaku}, {"TSankaku2", utSankaku2}, {"TTShikaku", utTShikaku},
    {"ThTShikaku", utThTShikaku}, {"TShikaku", utShikaku}, {"TNone", utNone},
    {"TSharp", utSharp}, {"TRotateCompress", utRotateCompress}, {"TDll/mirror.so", utDll},
};

constexpr int kCut = 256;

Bitmap Cut() {
    Bitmap cut(kCut, kCut);
    for (int y = 0; y < kCut; ++y) {
        std::uint8_t* row = cut.ScanLine(y);
        for (int x = 0; x < kCut; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(x);
            row[3 * x + 1] = static_cast<std::uint8_t>(y);
            row[3 * x + 2] = static_cast<std::uint8_t>(x ^ y);
        }
    }
    return cut;
}

void BM_PrepareExecute(benchmark::State& state, const Kind& kind) {
    const Bitmap cut = Cut();
    const bool shuffle = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TMakeUnit> unit = CreateTransform(kind.type, 3, MOSV_MIRROR_PLUGIN);
        state.ResumeTiming();
        if (!unit->Prepare({kCut, kCut}, shuffle) || !unit->Execute(cut)) {
            state.SkipWithError("the transform failed");
            break;
        }
        benchmark::DoNotOptimize(unit->ResultBitmap.ScanLine(0));
        state.PauseTiming();
        unit.reset();
        state.ResumeTiming();
    }
}

const bool kRegistered = [] {
    for (const Kind& kind : kKinds)
        benchmark::RegisterBenchmark(kind.name, BM_PrepareExecute, kind)
            ->ArgName("shuffle")
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
