#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <png.h>

#include "pictures/CallbackFailure.h"

class PictureFile;

/// A PNG file's bytes as libpng reads them: through the file layer, so that a failing read
/// raises the file layer's error, and in large pieces, since libpng asks for a few bytes
/// at a time. Reading past the end of the file as it was opened stops libpng with "Read
/// Error", as a file cut short always has; a failing read, or a file that has shrunk since,
/// stops it too, the file layer's exception kept for the caller to raise once libpng has
/// returned.
class PngFileSource {
public:
    explicit PngFileSource(const PictureFile& file);

    /// Makes `png` read the file from its start through this source.
    void Attach(png_structp png);

    /// True when libpng stopped because the file layer raised.
    bool Failed() const { return failure_.Failed(); }
    /// Raises what the file layer raised.
    [[noreturn]] void Rethrow() const { failure_.Rethrow(); }

private:
    // libpng's read function: jumps out through png_error, so it holds plain data only.
    static void Read(png_structp png, png_bytep data, std::size_t count);
    void Refill(png_structp png);

    const PictureFile& file_;
    std::vector<unsigned char> buffer_;
    std::size_t next_ = 0, end_ = 0;  // the buffer's bytes that libpng has not taken yet
    std::uint64_t offset_ = 0;        // of the buffer's end in the file
    CallbackFailure failure_;
};
