#pragma once

#include <memory>
#include <string>

#include "pictures/Picture.h"

/// Opens a PNG file, reading its header; the rows are decoded one at a time on
/// conversion (an interlaced picture holds only the window its caller asks for). Every colour
/// type and bit depth, interlaced or not. 16-bit samples keep their high byte;
/// transparency (an alpha channel or a tRNS chunk) is ignored, each pixel keeping the
/// colour it stores. Damaged image data counts as found on loading (DataCheck::OnLoading).
std::unique_ptr<Picture> LoadPngPicture(const std::string& path);
