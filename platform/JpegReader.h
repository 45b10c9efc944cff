#pragma once

#include <memory>
#include <string>

#include "Picture.h"

/// Opens a JPEG file, reading only its header; the pixels are decoded on conversion
/// with the library's default decompression parameters. Greyscale pictures become
/// grey, CMYK and YCCK pictures are converted to colour.
std::unique_ptr<Picture> LoadJpegPicture(const std::string& path);
