#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pictures/Picture.h"

/// The most scans a JPEG picture may have. Photographs use about ten; each scan may cost
/// a pass over the whole picture, so a file of thousands takes minutes to decode.
constexpr int kMaxJpegScans = 500;

/// The most samples the scans of one JPEG picture may hold, each scan's colour planes
/// counted whole, summed over its scans. Decoding a scan passes over every block of the
/// planes it holds, however few bytes its data takes, so a file of a few kilobytes can
/// ask for a minute of work on a large picture. Photographs come in one scan, or in
/// about ten (libjpeg's usual progressive script) that pass over each plane 4 to 6
/// times: 8 passes of the picture's pixels with half-resolution colour, 14 with
/// full-resolution colour, 24 for CMYK. 2^33 is 32 passes over a picture of
/// kMaxPicturePixels: room for any photograph up to that size, and scans costing at
/// worst about four seconds more than one pass over it.
constexpr std::uint64_t kMaxJpegScanSamples = std::uint64_t{1} << 33;

/// The most working memory the JPEG library may take for one picture: the coefficients
/// of the whole picture that progressive and multi-scan files keep while decoding.
constexpr long kJpegMemoryBudget = 1L << 30;

/// Opens a JPEG file, reading only its header; the pixels are decoded on conversion
/// with the library's default decompression parameters. Greyscale pictures become
/// grey, CMYK and YCCK pictures are converted to colour. A picture beyond kMaxJpegScans,
/// kMaxJpegScanSamples or kJpegMemoryBudget, or whose scans or coefficients are out of
/// proportion to its size in bytes (pictures/JpegCost.h), is refused on conversion with a
/// message naming the file and the limit, before any decoding. A file that cannot be
/// read raises the file layer's EInOutError.
std::unique_ptr<Picture> LoadJpegPicture(const std::string& path);
