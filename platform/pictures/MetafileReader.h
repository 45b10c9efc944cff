#pragma once

#include <memory>
#include <string>

#include "pictures/Picture.h"

// Metafiles are drawings, not pixels: opening checks the header and takes the size the
// drawing asks for at 96 pixels per inch; conversion raises EConvertError.

/// A Windows metafile, with or without the placeable header that gives its size
/// (without it the size is 0 x 0).
std::unique_ptr<Picture> LoadWmfPicture(const std::string& path);
/// An enhanced metafile; its size is the frame its header gives.
std::unique_ptr<Picture> LoadEmfPicture(const std::string& path);
