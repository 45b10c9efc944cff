#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The benchmarks' shared picture: 6000 x 4000, the size of a camera's photograph.
constexpr int kSceneWidth = 6000;
constexpr int kSceneHeight = 4000;

/// A photograph-like picture as rows of red, green, blue, top row first: a sky gradient,
/// a textured ground, a few hard-edged shapes and a little sensor noise, so that the
/// compressed data has a realistic density.
std::vector<std::uint8_t> MakeSceneRgb(int width = kSceneWidth, int height = kSceneHeight);

/// Writes the scene as a JPEG file of quality 90.
void WriteSceneJpeg(const std::string& path, int width = kSceneWidth, int height = kSceneHeight);
