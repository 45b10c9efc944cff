#pragma once

#include <string>

#include "Bitmap.h"

/// Writes `bitmap` as a 24-bit BMP file (BITMAPFILEHEADER, 40-byte BITMAPINFOHEADER,
/// bottom-up rows padded to 4 bytes). The file is written under a temporary name in
/// the same folder and renamed over `path`, so no reader ever sees half a file.
/// Failures raise EInOutError naming the file.
void SaveBitmapFile(const Bitmap& bitmap, const std::string& path);
