// Times one transform run on the largest cut: Prepare and Execute of a fresh object, as
// the generator does once per run. One row per transform kind.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "UmuDll.h"
#include "UmuNone.h"
#include "UmuRotateCompress.h"
#include "UmuSankaku.h"
#include "UmuSankaku2.h"
#include "UmuSharp.h"
#include "UmuShikaku.h"
#include "UmuTShikaku.h"
#include "UmuThShikaku.h"

namespace {

struct Kind {
    const char* name;
    std::unique_ptr<TMakeUnit> (*create)();
};

template <typename T>
std::unique_ptr<TMakeUnit> Make() {
    return std::make_unique<T>();
}

// With the multiplier the settings start with.
std::unique_ptr<TMakeUnit> MakeRotateCompress() {
    auto unit = std::make_unique<TRotateCompress>();
    unit->Rotate = 3;
    return unit;
}

// The sample plug-in that mirrors the whole cut: loading it, 65,536 calls of its
// MakeTransMethod, unloading it.
std::unique_ptr<TMakeUnit> MakeMirrorDll() {
    auto unit = std::make_unique<TDll>();
    unit->DllFileName = MOSV_MIRROR_PLUGIN;
    return unit;
}

const Kind kKinds[] = {
    {"TSankaku", Make<TSankaku>},
    {"TSankaku2", Make<TSankaku2>},
    {"TTShikaku", Make<TTShikaku>},
    {"ThTShikaku", Make<ThTShikaku>},
    {"TShikaku", Make<TShikaku>},
    {"TNone", Make<TNone>},
    {"TSharp", Make<TSharp>},
    {"TRotateCompress", MakeRotateCompress},
    {"TDll/mirror.so", MakeMirrorDll},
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
        std::unique_ptr<TMakeUnit> unit = kind.create();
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
