#pragma once

#include <string>

#include "core/Bitmap.h"

/// Writes `bitmap` as a 24-bit BMP file (BITMAPFILEHEADER, 40-byte BITMAPINFOHEADER,
/// bottom-up rows padded to 4 bytes). The file is written beside `path` and put in its
/// place at the end, so no reader ever sees half a file and a killed run leaves nothing
/// behind. A `path` that is a symbolic link is written through; an existing file there
/// that is not a regular file, or that the user may not write, is left alone.
/// Failures raise EInOutError naming the file.
void SaveBitmapFile(const Bitmap& bitmap, const std::string& path);
