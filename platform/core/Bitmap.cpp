/*
 * Owns a Bitmap's pixel buffer. Buffers under 64 KiB come from calloc; larger ones come from
 * zeroed mapped pages that are touched in advance. FreePixels picks the matching release from the
 * size kept in capacity_. SetSize allocates the new buffer and copies the common top-left area
 * before releasing the old one, so a failed allocation leaves the bitmap as it was. Copy
 * assignment builds a copy and moves it in, and a move leaves its source empty. CopyRect clips in
 * 64-bit arithmetic, then copies row by row with memmove.
 */
#include "core/Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/Checked.h"
#include "core/Exceptions.h"
#include "memory/ZeroedPages.h"

namespace {

// Larger pictures get memory of their own, mapped in at once: a picture is written all
// over as soon as it is made, and one bulk fault in huge pages costs far less than one
// fault on each small page.
constexpr std::size_t kMapThreshold = std::size_t{1} << 16;

std::uint8_t* AllocatePixels(std::size_t bytes) {
    // A side of 0 gives a null buffer; FreePixels and the copies accept that.
    if (bytes == 0) return nullptr;
    void* p = nullptr;
    // A thrown bad_alloc and a null result end in the same EInvalidGraphic.
    try {
        p = bytes >= kMapThreshold ? MapZeroed(bytes) : std::calloc(bytes, 1);
    } catch (const std::bad_alloc&) {
    }
    if (!p) throw EInvalidGraphic("ビットマップのためのメモリが足りません。");
    if (bytes >= kMapThreshold) PrefaultForWriting(p, bytes);
    return static_cast<std::uint8_t*>(p);
}

void FreePixels(std::uint8_t* p, std::size_t bytes) noexcept {
    if (!p) return;
    // capacity_ holds the byte count that the buffer was allocated with, so the same threshold
    // test picks the release that matches AllocatePixels.
    if (bytes >= kMapThreshold)
        UnmapZeroed(p, bytes);
    else
        std::free(p);
}

}  // namespace

Bitmap::Bitmap(int width, int height) { SetSize(width, height); }

Bitmap::Bitmap(const Bitmap& other) { *this = other; }

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this == &other) return *this;
    Bitmap copy;
    copy.SetSize(other.width_, other.height_);
    // An empty bitmap has a null buffer, which memcpy must not be given.
    if (copy.pixels_) std::memcpy(copy.pixels_, other.pixels_, other.RowBytes() * other.height_);
    *this = std::move(copy);
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::exchange(other.pixels_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this == &other) return *this;
    Release();
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::exchange(other.pixels_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

Bitmap::~Bitmap() { Release(); }

void Bitmap::Release() noexcept {
    FreePixels(pixels_, capacity_);
    pixels_ = nullptr;
    capacity_ = 0;
    width_ = height_ = 0;
}

void Bitmap::SetSize(int width, int height) {
    if (width < 0 || height < 0) throw EInvalidGraphic("ビットマップの大きさが正しくありません。");
    // The same size returns early and keeps the buffer and its pixels.
    if (width == width_ && height == height_) return;
    std::size_t bytes;
    // The cap is 2^40 bytes; a 100000 x 100000 picture needs 3e10 bytes and passes.
    if (__builtin_mul_overflow(static_cast<std::size_t>(width) * 3, static_cast<std::size_t>(height), &bytes) ||
        bytes > (std::size_t{1} << 40))
        throw EInvalidGraphic("ビットマップが大きすぎます。");
    std::uint8_t* fresh = AllocatePixels(bytes);
    // Example: changing 4x2 to 2x5 copies 2 rows of 6 bytes; rows 2 to 4 stay zero, which is
    // black.
    const std::size_t keepRow = static_cast<std::size_t>(std::min(width, width_)) * 3;
    const int keepRows = std::min(height, height_);
    // Destination rows step by the new width, source rows by the old one; width_ still holds the
    // old value until after Release.
    for (int y = 0; y < keepRows && keepRow > 0; ++y)
        std::memcpy(fresh + static_cast<std::size_t>(y) * width * 3, pixels_ + y * RowBytes(), keepRow);
    // Release resets the sides to 0, so they are set again only after it.
    Release();
    pixels_ = fresh;
    capacity_ = bytes;
    width_ = width;
    height_ = height;
}

std::uint8_t* Bitmap::ScanLine(int row) {
    if (row < 0 || row >= height_) RaiseRangeError();
    return pixels_ + static_cast<std::size_t>(row) * RowBytes();
}

const std::uint8_t* Bitmap::ScanLine(int row) const {
    if (row < 0 || row >= height_) RaiseRangeError();
    return pixels_ + static_cast<std::size_t>(row) * RowBytes();
}

void Bitmap::Draw(int x, int y, const Bitmap& source) {
    CopyRect(Rect{x, y, x + source.width_, y + source.height_}, source,
             Rect{0, 0, source.width_, source.height_});
}

void Bitmap::CopyRect(const Rect& to, const Bitmap& source, const Rect& from) {
    // Clip in 64 bits so that no rectangle, however far out, overflows.
    std::int64_t sx = from.left, sy = from.top, dx = to.left, dy = to.top;
    std::int64_t w = std::min<std::int64_t>(std::int64_t{to.right} - to.left, std::int64_t{from.right} - from.left);
    std::int64_t h = std::min<std::int64_t>(std::int64_t{to.bottom} - to.top, std::int64_t{from.bottom} - from.top);
    // lead skips whatever lies left of 0 in either bitmap; then the right edges cap the length.
    // Example: a source 10 wide, a destination 8 wide, sx = -3, dx = 2, w = 10 give lead = 3, so
    // sx = 0, dx = 5, and w = min(7, 10, 3) = 3.
    auto clip = [](std::int64_t& a, std::int64_t& b, std::int64_t& len, std::int64_t limitA, std::int64_t limitB) {
        const std::int64_t lead = std::max<std::int64_t>({0, -a, -b});
        a += lead;
        b += lead;
        len -= lead;
        len = std::min({len, limitA - a, limitB - b});
    };
    clip(sx, dx, w, source.width_, width_);
    clip(sy, dy, h, source.height_, height_);
    // Nothing is left to copy once clipping leaves no width or no height.
    if (w <= 0 || h <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(w) * 3;
    // Within one bitmap a downward copy must start from the bottom row, or it would
    // read rows it has already overwritten; memmove takes care of overlap within a row.
    const bool bottomUp = &source == this && dy > sy;
    for (std::int64_t i = 0; i < h; ++i) {
        const std::int64_t r = bottomUp ? h - 1 - i : i;
        std::memmove(pixels_ + (dy + r) * RowBytes() + dx * 3,
                     source.pixels_ + (sy + r) * source.RowBytes() + sx * 3, bytes);
    }
}
