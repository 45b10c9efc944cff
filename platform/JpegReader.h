#pragma once

#include <memory>
#include <string>

#include "Picture.h"

/// The most scans a JPEG picture may have. Photographs use about ten; each scan may cost
/// a pass over the whole picture, so a file of thousands takes minutes to decode.
constexpr int kMaxJpegScans = 500;

/// The most working memory the JPEG library may take for one picture: the coefficients
/// of the whole picture that progressive and multi-scan files keep while decoding.
constexpr long kJpegMemoryBudget = 1L << 30;

/// Opens a JPEG file, reading only its header; the pixels are decoded on conversion
/// with the library's default decompression parameters. Greyscale pictures become
/// grey, CMYK and YCCK pictures are converted to colour. A picture beyond kMaxJpegScans or
/// kJpegMemoryBudget is refused on conversion with a message naming the file and the limit.
std::unique_ptr<Picture> LoadJpegPicture(const std::string& path);
