/*
 * Keeps one Mersenne Twister engine, seeded from the clock on first use. Randomize reseeds it,
 * with the stored test seed once SeedRandomForTests has set one.
 */
#include "core/Random.h"

#include <chrono>
#include <optional>
#include <random>

namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 engine{static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count())};
    return engine;
}
std::optional<std::uint64_t> fixedSeed;
}  // namespace

void Randomize() {
    Engine().seed(fixedSeed ? *fixedSeed
                            : static_cast<std::uint64_t>(
                                  std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

std::int32_t Random(std::int32_t n) {
    if (n <= 0) return 0;
    // n - 1 is at least 0 here, and a 64-bit distribution covers 0..n-1 evenly.
    return static_cast<std::int32_t>(
        std::uniform_int_distribution<std::int64_t>(0, n - 1)(Engine()));
}

double Random() {
    // 53 random bits give every double in [0, 1) on the 2^-53 grid, never 1.
    return static_cast<double>(Engine()() >> 11) * 0x1.0p-53;
}

void SeedRandomForTests(std::uint64_t seed) {
    // The seed is both stored and applied, so draws repeat from this point and after each
    // Randomize.
    fixedSeed = seed;
    Engine().seed(seed);
}
