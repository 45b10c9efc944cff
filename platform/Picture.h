#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Bitmap.h"

/// A picture file opened by LoadPicture. Opening reads and checks the header; the
/// pixels are decoded on conversion, so a damaged body is reported only then.
class Picture {
public:
    using RowSink = std::function<void(int row, const std::uint8_t* bgr)>;

    virtual ~Picture() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }

    /// Decodes the pixels, handing each row to `sink` top row first as Width()*3 bytes
    /// of blue, green, red. Damaged data raises an exception that names the file;
    /// pictures that cannot become bitmaps (icons, metafiles) raise EConvertError.
    virtual void DecodeRows(const RowSink& sink) = 0;

    /// The whole picture as a 24-bit bitmap.
    virtual Bitmap ToBitmap();

protected:
    int width_ = 0;
    int height_ = 0;
};

/// Opens `path` with the reader its extension names, without regard to case:
/// bmp, jpg, jpeg, png, ico, wmf, emf. Any other extension, a missing file or a
/// damaged header raises an exception whose message names the file.
std::unique_ptr<Picture> LoadPicture(const std::string& path);
