#pragma once

#include <memory>
#include <string>

#include "pictures/Picture.h"

/// Opens a BMP file: 12-byte core, 40-byte, V4 and V5 headers; 1, 4, 8, 16, 24 and 32
/// bits per pixel, uncompressed, with colour masks, or run-length coded (RLE4, RLE8);
/// rows stored bottom-up or top-down. Every header field is checked before any pixel
/// memory is taken; the pixels are read on conversion. Damage in run-length coded data
/// counts as found on loading (DataCheck::OnLoading).
std::unique_ptr<Picture> LoadBmpPicture(const std::string& path);
