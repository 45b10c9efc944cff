#pragma once

#include <memory>
#include <string>

#include "Picture.h"

/// Opens a PNG file and decodes all of it, so that damaged data is found while opening:
/// every colour type and bit depth, interlaced or not. 16-bit samples keep their high
/// byte; transparency (an alpha channel or a tRNS chunk) is ignored, each pixel keeping
/// the colour it stores.
std::unique_ptr<Picture> LoadPngPicture(const std::string& path);
