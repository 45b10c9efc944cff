#pragma once

#include <cstdint>

// The one process-wide random generator.

/// Seeds the generator from the clock; after SeedRandomForTests, from that seed.
void Randomize();
/// A whole number drawn evenly from 0..n-1; 0 for n <= 0.
std::int32_t Random(std::int32_t n);
/// A real number drawn evenly from [0, 1).
double Random();
/// Makes every later Randomize reseed with this fixed seed, so tests can replay draws.
void SeedRandomForTests(std::uint64_t seed);
