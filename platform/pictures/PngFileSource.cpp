/*
 * Serves libpng's small reads from a 64 KB buffer, refilled through PictureFile at a running
 * offset. Attach goes back to the file's start.
 */
#include "pictures/PngFileSource.h"

#include <algorithm>
#include <cstring>

#include "pictures/PictureFile.h"

namespace {
// libpng reads image data 8 KB at a time and the chunk headers between: one file read
// serves many of its reads.
constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
}  // namespace

PngFileSource::PngFileSource(const PictureFile& file) : file_(file), buffer_(kBufferBytes) {}

void PngFileSource::Attach(png_structp png) {
    next_ = end_ = 0;
    offset_ = 0;
    png_set_read_fn(png, this, Read);
}

void PngFileSource::Read(png_structp png, png_bytep data, std::size_t count) {
    auto& source = *static_cast<PngFileSource*>(png_get_io_ptr(png));
    while (count > 0) {
        if (source.next_ == source.end_) source.Refill(png);
        // Refill either leaves at least one byte or leaves through png_error, so each pass takes
        // some bytes.
        const std::size_t taken = std::min(count, source.end_ - source.next_);
        std::memcpy(data, source.buffer_.data() + source.next_, taken);
        source.next_ += taken;
        data += taken;
        count -= taken;
    }
}

void PngFileSource::Refill(png_structp png) {
    std::size_t got = 0;
    // An exception from ReadUpTo is held in failure_ and not passed through libpng. Both that and
    // the end of the file stop libpng with the same message.
    if (!failure_.Run([&] { got = file_.ReadUpTo(offset_, buffer_.data(), buffer_.size()); }) || got == 0)
        png_error(png, "Read Error");
    next_ = 0;
    end_ = got;
    offset_ += got;
}
